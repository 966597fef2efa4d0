// FSORT and FINDEX: their screens, the key checks and the engine's SORT TO and INDEX ON.
#include "utilities/fsort.h"

#include <string>

#include "services/expr/expression.h"
#include "services/runtime/runtime.h"
#include "services/table/file_use.h"
#include "services/table/ntx_key.h"
#include "services/table/sort.h"
#include "services/value/error.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"
#include "utilities/copy_kinds.h"
#include "utilities/index_whole.h"
#include "utilities/table_prompt.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

constexpr size_t kNdxWidth = 70, kKeyWidth = 254;

// Clears as well as draws: findex calls it a second time to wipe the table prompt and use rows 17
// and 18 again for the index name and the key.
void draw_frame(Runtime& rt, int bottom, const char* title) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(16, 10, bottom, 74);
  rt.screen.box(16, 10, bottom, 74);
  rt.screen.say(bottom, 64, "KELDWIN");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, title, 16);
  shell::use_colour(rt, "WHITE");
}

// L, D and N keys pass on type alone. A C key is also evaluated on the current record, because its
// length is known only from a value; one longer than an index key can hold is refused.
bool key_type_ok(Runtime& rt, const std::string& key) {
  const std::string type = type_of(rt.expr(), key);
  if (type != "L" && type != "C" && type != "D" && type != "N") return false;
  if (type != "C") return true;
  const Value sample = rt.eval(key);
  return sample.is_text() && sample.text().size() <= static_cast<size_t>(table::kNtxMaxKeyLength);
}

// The blanks leave KEY as an empty field to type in again. Returning false lets a check end in a
// call to this.
bool refuse_key(Runtime& rt, size_t blanks) {
  set_text(rt, "KEY", std::string(blanks, ' '));
  shell::ttone(rt, 2323, 1);
  return false;
}

// True when before_dot takes something off, as with STOCK.NTX, and false for plain STOCK.
bool has_extension(const std::string& name) { return before_dot(name).size() != name.size(); }

// The key prompt on row `row`; the trimmed key, or "" after Esc or an empty key.
std::string ask_key(Runtime& rt, int row, bool (*check)(Runtime&)) {
  rt.vars.declare_private("KEY", Value::chr(std::string(kKeyWidth, ' ')));
  rt.screen.set_cursor(true);
  if (!read_text_field(rt, {row, 12, "Enter the Key Expression: ", "KEY", "@!S30",
                            [&rt, check] { return Value::logic(check(rt)); }}))
    return {};
  return shell::alltrim(rt.vars.text_of("KEY"));
}

}  // namespace

bool funckey(Runtime& rt) {
  ProcFrame frame(rt, "FUNCKEY");
  return key_type_ok(rt, shell::alltrim(rt.vars.text_of("KEY"))) || refuse_key(rt, 80);
}

bool funckey1(Runtime& rt) {
  ProcFrame frame(rt, "FUNCKEY1");
  const std::string key = shell::alltrim(rt.vars.text_of("KEY"));
  // These characters mark an expression, such as COST+1, and are refused at once. UPPER(NAME) has
  // none of them but is stopped below, being no field of the table.
  if (key.find_first_of(", -+<>.") != std::string::npos) return refuse_key(rt, 252);
  // One field of the table: a variable of the same name is no sort key.
  const bool field = rt.db.used() && rt.db.current().table().field_index(key) >= 0;
  return (field && key_type_ok(rt, key)) || refuse_key(rt, 252);
}

// Each prompt must succeed before the next is shown, and the sort runs only once source, target
// and field are all known. Leaving at any prompt writes no file.
void fsort(Runtime& rt) {
  ProcFrame frame(rt, "FSORT");
  rt.vars.declare_private("THEDB");
  draw_frame(rt, 20, "[ SORT A DATABASE ]");
  rt.screen.set_cursor(true);
  const auto source = ask_table(rt, {17, 12, "Enter Database Name: ", 30, true});
  if (!source || !open_for_reading(rt, *source)) return;
  say_in(rt, "YELLOW", 17, 33, fit(*source, 33));
  const std::string plain = before_dot(*source);
  // The prompt starts with the source's own name for the user to edit; new_name_ok refuses it
  // while it is unchanged.
  rt.vars.declare_private("NDX", Value::chr(fit(plain, kNdxWidth)));
  fscroll1(rt);
  shell::use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  auto new_name_ok = [&rt, &plain, &source] {
    const std::string typed = text::upper(shell::alltrim(rt.vars.text_of("NDX")));
    // The existence test needs the full name: SORTED is looked up as SORTED.DBF, while a typed
    // extension is kept.
    const std::string file = has_extension(typed) ? typed : typed + ".DBF";
    return Value::logic(typed != plain && typed != *source && !has_wildcard(typed) && !rt.files.file(file));
  };
  if (!read_text_field(rt, {18, 12, "Enter Name of Sorted File: ", "NDX", "@S30", new_name_ok})) return;
  const std::string target = text::upper(shell::alltrim(rt.vars.text_of("NDX")));
  if (target.empty()) return;
  say_in(rt, "YELLOW", 18, 39, fit(target, 33));
  shell::use_colour(rt, "WHITE");
  const std::string field = ask_key(rt, 19, funckey1);
  if (field.empty()) return;
  table::SortOptions opts;
  // A single sort key, the field that funckey1 accepted.
  opts.keys.push_back({field});
  table::sort_to(rt.db, rt.host_path(with_default_extension(target, CopyKind::Standard)), opts);
  rt.db.close_current();
}

// Unlike fsort, an existing target is not refused, since indexing again under the same name is
// normal. The probe made before the open decides how the file is written.
void findex(Runtime& rt) {
  ProcFrame frame(rt, "FINDEX");
  rt.vars.declare_private("THEDB");
  draw_frame(rt, 19, "[ INDEX A DATABASE ]");
  rt.screen.set_cursor(true);
  const auto source = ask_table(rt, {17, 12, "Enter Database Name: ", 30, true});
  if (!source) return;
  // Checked before our own open, which the probe would see too.
  const bool alone =
      !table::open_elsewhere(rt.os.fs, rt.host_path(with_default_extension(*source, CopyKind::Standard)));
  if (!open_for_reading(rt, *source)) return;
  // The trailing blanks give the field room for a longer name than the one offered.
  rt.vars.declare_private("NDX", Value::chr(before_dot(*source) + ".NTX" + std::string(kNdxWidth, ' ')));
  fscroll1(rt);
  draw_frame(rt, 19, "[ INDEX A DATABASE ]");
  rt.screen.set_cursor(true);
  auto index_name_ok = [&rt] {
    const std::string typed = text::upper(shell::alltrim(rt.vars.text_of("NDX")));
    // STOCK and STOCK.NTX pass, STOCK.IDX does not. Upper case is used for the test only; the name
    // is read again from NDX as typed.
    return Value::logic(!has_wildcard(typed) && (typed.find(".NTX") != std::string::npos || !has_extension(typed)));
  };
  if (!read_text_field(rt, {17, 12, "Enter Name of Index File: ", "NDX", "@S30", index_name_ok})) return;
  const std::string ndx = shell::alltrim(rt.vars.text_of("NDX"));
  if (ndx.empty()) return;
  const std::string key = ask_key(rt, 18, funckey);
  if (key.empty()) return;
  const std::string file = rt.host_path(has_extension(ndx) ? ndx : ndx + ".NTX");
  table::Area& area = rt.db.current();
  // Nobody else had the table open at the probe, so the index can be built by index_on_whole.
  // Otherwise the engine builds it straight under its name, with false for an index that is not
  // unique.
  if (alone)
    index_on_whole(rt.os.fs, area, key, file);
  else
    area.index_on(key, file, false);
  rt.db.close_current();
}

}  // namespace kova::utilities
