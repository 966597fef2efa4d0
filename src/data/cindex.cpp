#include "data/cindex.h"

#include <cstdint>
#include <memory>
#include <string>

#include "data/allhere_support.h"
#include "services/expr/expression.h"
#include "services/runtime/runtime.h"
#include "services/value/picture.h"
#include "services/value/text.h"

namespace kova::data {
namespace {

constexpr int kTop = 9, kLeft = 17, kBottom = 17, kRight = 76;
constexpr int kBarRow = 14, kBarCol = 21, kBarWidth = 50;
constexpr char kFullBlock = '\xDB', kMediumShade = '\xB2', kLine = '\xC4';
// Both suffixes are 10 characters: the cut-back relies on it only for its check.
constexpr std::string_view kCharSuffix = "+FCINDEX()";
constexpr std::string_view kNumSuffix = "+FNINDEX()";

// What the bar shows now. The progress function runs once per record, the bar
// changes 50 times in a build: it is drawn only when it changes, so the cost per
// record is a comparison with the record that adds the next block (and a terminal
// that shows every drawing at once gets 50).
struct BarShown {
  uint32_t last_recno = 0;
  uint32_t count = 0;
  uint64_t next_change = 0;  // the first record number that the bar drawn does not show
  bool drawn = false;
};

void draw_bar(Runtime& rt, BarShown& shown) {
  table::Area& area = rt.db.current();
  if (!area.used()) return;
  const uint32_t count = area.lastrec();
  const uint32_t recno = area.recno();
  // A record number that does not grow starts another build (a new box).
  if (recno <= shown.last_recno || count != shown.count) shown.drawn = false;
  shown.last_recno = recno;
  shown.count = count;
  if (shown.drawn && recno < shown.next_change) return;
  if (count == 0) {
    rt.screen.say(kBarRow, kBarCol, std::string(kBarWidth, kMediumShade));
    shown.next_change = UINT64_MAX;
  } else if (recno <= count) {
    const uint64_t blocks = static_cast<uint64_t>(recno) * kBarWidth / count;
    rt.screen.say(kBarRow, kBarCol, std::string(blocks, kFullBlock));
    // One block more from the first record whose number times 50 reaches that many counts.
    shown.next_change = ((blocks + 1) * count + kBarWidth - 1) / kBarWidth;
  } else {
    return;  // past the count: nothing to show
  }
  shown.drawn = true;
}

// The progress call to append, by the type of the plain key: none for dates,
// logicals, arrays and keys that do not evaluate.
std::string_view suffix_for(Runtime& rt, std::string_view key) {
  const std::string type = type_of(rt.expr(), key);
  if (type == "N") return kNumSuffix;
  if (type == "D" || type == "L" || type == "A" || type.empty() || type[0] == 'U') return {};
  return kCharSuffix;
}

std::string scale() {
  std::string s = "0";
  for (int tens = 10; tens <= 100; tens += 10) s += std::string(" ") + kLine + " " + std::to_string(tens);
  return s + " %";
}

void draw_box(Runtime& rt, std::string_view table, const std::string& index) {
  use_colour(rt, "BLUE");
  rt.screen.clear_rect(kTop, kLeft, kBottom, kRight);
  rt.screen.box(kTop, kLeft, kBottom, kRight);
  use_colour(rt, "YELLOW");
  rt.screen.say(10, 20, "    Database Name: ");
  rt.screen.say(11, 20, "       Index Name: ");
  rt.screen.say(12, 20, "Number of Records: ");
  use_colour(rt, "WHITE");
  rt.screen.say(10, 39, text::alltrim(table) + ".DBF");
  rt.screen.say(11, 39, text::alltrim(index));
  const Value count = Value::num(static_cast<double>(rt.db.current().lastrec()), 0);
  rt.screen.say(12, 39, text::alltrim(picture::transform(count, "999,999,999")));
  use_colour(rt, "CYAN");
  rt.screen.clear_rect(13, 20, 15, 71);
  rt.screen.box(13, 20, 15, 71);
  rt.screen.say(16, 20, scale());
}

// Opens the table in the current area unless that area holds it already.
bool open_table(Runtime& rt, const std::string& host) {
  if (rt.db.used() && rt.db.current().table().path() == host) {
    rt.db.current().set_index({});
    return true;
  }
  return rt.db.use(host);
}

}  // namespace

void register_cindex_functions(Runtime& rt) {
  auto shown = std::make_shared<BarShown>();
  rt.funcs.add_program("FCINDEX", [&rt, shown](ExprContext&, std::span<const Value>) {
    draw_bar(rt, *shown);
    return Value::chr("");
  });
  rt.funcs.add_program("FNINDEX", [&rt, shown](ExprContext&, std::span<const Value>) {
    draw_bar(rt, *shown);
    return Value::num(0, 10, 0);  // Value::num(0), its format given: it runs once per record
  });
}

bool cindex(Runtime& rt, std::string_view table, std::string_view index, std::string_view key) {
  ProcFrame frame(rt, "CINDEX");
  const std::string colours = rt.screen.setcolor();
  const std::string under = rt.screen.save(kTop, kLeft, kBottom, kRight);
  struct PutBack {
    Runtime& rt;
    const std::string& colours;
    const std::string& under;
    ~PutBack() {
      rt.screen.restore(kTop, kLeft, kBottom, kRight, under);
      rt.screen.setcolor(colours);
    }
  } put_back{rt, colours, under};

  const std::string index_name = has_extension(index) ? std::string(index) : std::string(index) + ".NTX";
  const std::string table_name = has_extension(table) ? std::string(table) : std::string(table) + ".DBF";
  if (!rt.funcs.find("FCINDEX") || !rt.funcs.find("FNINDEX")) register_cindex_functions(rt);

  bool opened = false;
  if (!under_handler(rt, [&] { opened = open_table(rt, rt.host_path(table_name)); }) || !opened) return false;
  const std::string plain_key = text::alltrim(key);
  const std::string_view suffix = suffix_for(rt, plain_key);
  draw_box(rt, table, index_name);

  use_colour(rt, "RED");
  bool cut_back = false;
  under_handler(rt, [&] {
    table::Area& area = rt.db.current();
    area.index_on(plain_key + std::string(suffix), rt.host_path(index_name), false);
    table::NtxFile* file = area.index_file(1);
    file->set_key_text(plain_key);
    cut_back = file->key_text() == plain_key;
  });
  if (rt.db.used()) rt.db.current().set_index({});
  return cut_back;
}

}  // namespace kova::data
