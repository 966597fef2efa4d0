/*
 * Fills a test session with known settings, and writes and reads back its help table. SetUp gives
 * the colour, module and user variables their values before a test starts, and colour_of turns
 * such a colour text into the attribute a screen cell should carry. make_help_table and
 * help_records borrow a high work area, close it and select the earlier one again, so a test's own
 * selection survives them.
 */
#include "help_fixture.h"

#include <filesystem>
#include <ostream>

#include "data/layouts.h"
#include "services/screen/color.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::test {
namespace {

// A different pair for each colour variable, so a check by name tells them apart.
constexpr const char* kPairs[] = {"W+/N", "B+/N", "R+/N",  "GR+/N", "BG+/N", "G+/N",  "RB+/N", "N/W",   "W+/B",
                                  "N/BG", "W+/R", "GR+/B", "R*/N",  "W*/R",  "RB*/N", "G*/N",  "GR*/N", "BG*/N"};

std::string text_of(const Value& v) { return v.is_text() ? shell::alltrim(v.text()) : std::string(); }

}  // namespace

void HelpTest::SetUp() {
  // kPairs holds 18 pairs and i has no bound check, so a nineteenth colour name would read past
  // the array.
  size_t i = 0;
  for (std::string_view name : shell::colour_names()) set_var(std::string(name), Value::chr(kPairs[i++]));
  set_var("D_MODULE", Value::chr("KOVALOG"));
  set_var("THEUSER", Value::chr("CLERK"));
}

uint8_t HelpTest::colour_of(const std::string& var) {
  const Value* v = s.rt().vars.find(var);
  return parse_colors(v && v->is_text() ? v->text() : std::string(), ColorSet{})[ColorSlot::Standard];
}

void HelpTest::set_var(const std::string& name, const Value& v) {
  s.rt().vars.declare_public(name);
  s.rt().vars.set(name, v);
}

std::string HelpTest::row(int r) const {
  std::string t = s.screen_text(r, 0, Screen::kCols);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and the row reads as empty.
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

void HelpTest::write(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = s.dir().file(name);
  std::filesystem::create_directories(path.parent_path());
  s.dir().write(name, bytes);
}

void HelpTest::make_help_table(const std::string& dir) {
  if (!dir.empty()) std::filesystem::create_directories(s.dir().file(dir));
  const std::string prefix = dir.empty() ? "" : dir + "/";
  std::vector<FieldSpec> fields;
  for (const auto& f : data::kovahelp().fields) fields.push_back({std::string(f.name), f.type, f.len, f.dec});
  s.make_table(prefix + "KOVAHELP.DBF", fields, {});
  Runtime& rt = s.rt();
  const int was = rt.db.selected();
  rt.db.select(200);
  s.use(prefix + "KOVAHELP.DBF");
  // The key joins three fields at their full widths, the same layout help_seek_key pads its parts
  // to.
  rt.db.current().index_on("MODULE+CALLPRG+HELPVAR", s.dir().file(prefix + "KOVAHELP.NTX"), false);
  rt.db.close_current();
  rt.db.select(was);
}

std::vector<HelpRecord> HelpTest::help_records(const std::string& dir) {
  Runtime& rt = s.rt();
  const int was = rt.db.selected();
  rt.db.select(201);
  // No index is named here, so skip follows record numbers and the tests can expect records in the
  // order they were added.
  s.use((dir.empty() ? "" : dir + "/") + "KOVAHELP.DBF", "HELPREAD");
  std::vector<HelpRecord> out;
  table::Table& t = rt.db.current().table();
  for (rt.db.current().go_top(); !rt.db.current().eof(); rt.db.current().skip(1)) {
    // HELP_NOTE is taken as stored, blanks included, while the other texts are trimmed; a LASTDATE
    // that is no date reads as 0.
    const Value date = t.get(t.field_index("LASTDATE"));
    out.push_back({text_of(t.get(t.field_index("MODULE"))), text_of(t.get(t.field_index("CALLPRG"))),
                   text_of(t.get(t.field_index("HELPVAR"))), t.get(t.field_index("HELP_NOTE")).text(),
                   text_of(t.get(t.field_index("LASTUSER"))), date.is_date() ? date.day() : 0});
  }
  rt.db.close_current();
  rt.db.select(was);
  return out;
}

std::ostream& operator<<(std::ostream& os, const HelpRecord& r) {
  return os << "{" << r.module << "|" << r.callprg << "|" << r.helpvar << "|" << r.note << "|" << r.lastuser << "|"
            << r.lastdate << "}";
}

}  // namespace kova::test
