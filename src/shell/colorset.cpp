/*
 * Fills one runtime variable per colour name, first from a built-in scheme chosen by display and
 * settings, then from a table that may override single entries. The name list and the scheme
 * arrays are parallel, so a position in one must mean the same colour in the others. Screens later
 * look a colour up by its variable name, so they draw with whatever was assigned last.
 */
#include "shell/colorset.h"

#include <string>

#include "services/runtime/runtime.h"
#include "services/value/error.h"

namespace kova::shell {

const std::array<std::string_view, kColourCount>& colour_names() {
  static constexpr std::array<std::string_view, kColourCount> names = {
      "INVERSE", "BINVERSE", "BINVERSE2", "INVERSE1", "INVERSE2", "YELLOW", "CYAN",   "RED",   "BLUE",
      "WHITE",   "RBLINK",   "WBLINK",    "MBLINK",   "GBLINK",   "YBLINK", "CBLINK", "GREEN", "MAGENTA"};
  return names;
}

// Index 5, for example, is YELLOW: RG+/n in the bright scheme, RG/n in the normal one and W/N in
// mono.
const std::array<std::string_view, kColourCount>& scheme_strings(ColourScheme scheme) {
  static constexpr std::array<std::string_view, kColourCount> bright = {
      "W+/R,n/w,n/w,,n/w",   "W+*/R,n/w,n/w,,n/w", "W+*/B,n/w,n/w,,n/w",  "N/R,n/w,n/w,,n/w",   "W+/B,n/w,n/w,,n/w",
      "RG+/n,n/w,n/w,,n/w",  "BG+/n,n/w,n/w,,n/w", "R+/n,n/W,n/w,,n/w",   "B+/n,n/w,n/w,,n/w",  "W+/n,n/w,n/w,,n/w",
      "R+*/n,n/w,n/w,,n/w",  "W+*/n,n/w,n/w,,n/w", "BR+*/n,n/w,n/w,,n/w", "G+*/n,n/w,n/w,,n/w", "RG+*/n,n/w,n/w,,n/w",
      "BG+*/n,n/w,n/w,,n/w", "G+/n,n/w,n/w,,n/w",  "BR+/n,n/w,n/w,,n/w"};
  static constexpr std::array<std::string_view, kColourCount> normal = {
      "W/R,n/w,n/w,,n/w",   "W*/R,n/w,n/w,,n/w", "W*/B,n/w,n/w,,n/w",  "N/R,n/w,n/w,,n/w",  "W/B,n/w,n/w,,n/w",
      "RG/n,n/w,n/w,,n/w",  "BG/n,n/w,n/w,,n/w", "R/n,n/W,n/w,,n/w",   "B/n,n/w,n/w,,n/w",  "W/n,n/w,n/w,,n/w",
      "R*/n,n/w,n/w,,n/w",  "W*/n,n/w,n/w,,n/w", "BR*/n,n/w,n/w,,n/w", "G*/n,n/w,n/w,,n/w", "RG*/n,n/w,n/w,,n/w",
      "BG*/n,n/w,n/w,,n/w", "G/n,n/w,n/w,,n/w",  "BR/n,n/w,n/w,,n/w"};
  static constexpr std::array<std::string_view, kColourCount> mono = {
      "N/W,N/W,,,",  "N*/W,N/W,,,", "N*/W,N/W,,,", "N/W,N/W,,,",  "N/W,N/W,,,",  "W/N,N/W,,,",
      "W/N,N/W,,,",  "W/N,N/W,,,",  "W/N,N/W,,,",  "W/N,N/W,,,",  "W*/N,N/W,,,", "W*/N,N/W,,,",
      "W*/N,N/W,,,", "W*/N,N/W,,,", "W*/N,N/W,,,", "W*/N,N/W,,,", "W/N,N/W,,,",  "W/N,N/W,,,"};
  switch (scheme) {
    case ColourScheme::Bright: return bright;
    case ColourScheme::Normal: return normal;
    // Mono drops out to the final return, which also serves a value outside the enumerators.
    case ColourScheme::Mono: break;
  }
  return mono;
}

namespace {

// A missing or non-logical variable counts as false, so an unset D_INTEN picks the normal scheme.
bool is_true(const Value* v) { return v != nullptr && v->is_logic() && v->truth(); }

void assign_scheme(Runtime& rt, ColourScheme scheme) {
  const auto& strings = scheme_strings(scheme);
  for (size_t i = 0; i < kColourCount; ++i) rt.vars.set(colour_names()[i], Value::chr(std::string(strings[i])));
}

// The first record of COLORSET.DAT over the colours already assigned; work area 10 is
// closed and area 1 selected again whatever happens.
void assign_from_table(Runtime& rt) {
  struct AreaTen {
    Runtime& rt;
    explicit AreaTen(Runtime& r) : rt(r) { rt.db.select(10); }
    ~AreaTen() {
      // Closing must come before the select, since it acts on the current area.
      rt.db.close_current();
      rt.db.select(1);
    }
    AreaTen(const AreaTen&) = delete;
    AreaTen& operator=(const AreaTen&) = delete;
  } area(rt);
  // An error part-way keeps the colours already set from the table; the names not reached keep the
  // scheme's.
  try {
    if (!rt.db.use(rt.host_path("COLORSET.DAT"))) return;
    table::Area& a = rt.db.current();
    if (a.lastrec() == 0) return;
    a.go_top();
    table::Table& t = a.table();
    for (std::string_view name : colour_names()) {
      const int field = t.field_index("X" + std::string(name));
      if (field < 0) continue;
      Value v = t.get(field);
      if (!v.is_text()) continue;
      std::string text = v.text();
      // Trailing blanks go; for an all-blank field find_last_not_of gives npos, npos + 1 wraps to
      // 0, the whole text is erased and the scheme's string stays.
      text.erase(text.find_last_not_of(' ') + 1);
      if (!text.empty()) rt.vars.set(name, Value::chr(text));
    }
  } catch (const RuntimeError&) {
    // A damaged colour table must not stop the start: the scheme stays.
  }
}

}  // namespace

void colorset(Runtime& rt, bool nocolor) {
  ColourScheme scheme = ColourScheme::Mono;
  if (rt.screen.is_color() && !nocolor)
    scheme = is_true(rt.vars.find("D_INTEN")) ? ColourScheme::Bright : ColourScheme::Normal;
  // The scheme goes in first so that each name has a text before the table replaces some of them.
  assign_scheme(rt, scheme);
  if (rt.files.file("COLORSET.DAT")) assign_from_table(rt);
}

void use_colour(Runtime& rt, std::string_view name) {
  const Value* v = rt.vars.find(name);
  if (v != nullptr && v->is_text()) rt.screen.setcolor(v->text());
}

}  // namespace kova::shell
