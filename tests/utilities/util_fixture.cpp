/*
 * Gives the utility tests a prepared session, a small customer table and ways to read results back
 * as plain text. SetUp fills the variables the screens draw on; a test then builds its tables,
 * runs a utility and compares table records, screen rows or tones. Tables are built and read back
 * in work areas 40 and 41, away from area 1, where the tests look for tables left open. Outside
 * programs are run through the shell, and their output comes back with the exit status at its end.
 */
#include "util_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "services/value/date.h"
#include "shell/settings.h"
#include "support/colours_fixture.h"

namespace kova::test {

namespace {

std::string trimmed(std::string t) {
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so everything
  // is erased.
  t.erase(t.find_last_not_of(' ') + 1);
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  return t;
}

std::string shown(const Value& v) {
  if (v.is_text()) return trimmed(v.text());
  // Cuts after two decimals without rounding to them: 150 becomes "150.000000" and then "150.00",
  // while 0.129 gives "0.12".
  if (v.is_num()) return std::to_string(v.number()).substr(0, std::to_string(v.number()).find('.') + 3);
  if (v.is_date()) return trimmed(date::dtos(v.day()));
  if (v.is_logic()) return v.truth() ? "T" : "F";
  return {};
}

std::string run_command(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    const int status = pclose(p);
    // A command that prints "ok" and succeeds gives "ok\n=0"; one ended by a signal gives "=-1".
    // If popen fails the result is empty, without the "=".
    out += "=" + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return out;
}

}  // namespace

void UtilTest::SetUp() {
  shell::public_vars(s.rt());
  // Each colour variable gets a colour of its own, so that colour_of can tell which variable a
  // screen cell was drawn with.
  for (const auto& [name, colour] : distinct_colours()) s.rt().vars.set(name, Value::chr(colour));
  s.rt().vars.set("D_DBLOC", Value::chr(""));
  s.rt().menu_settings = {true, 24, true};
}

void UtilTest::make_customer(bool indexed) {
  s.make_table(
      "CUSTOMER.DBF",
      {{"CUSTNO", 'N', 5, 0}, {"NAME", 'C', 20, 0}, {"COST", 'N', 8, 2}, {"SINCE", 'D', 8, 0}, {"NOTES", 'M', 10, 0}},
      {{Value::num(1), Value::chr("SMITH"), Value::num(150), Value::date(date::from_ymd(2020, 1, 2)),
        Value::memo("first")},
       {Value::num(2), Value::chr("JONES"), Value::num(50), Value(), Value()},
       {Value::num(3), Value::chr("BROWN"), Value::num(300), Value(), Value()}});
  table::Workspace& ws = s.rt().db;
  ws.select(40);
  s.use("CUSTOMER.DBF", "BUILD");
  // Record 2, JONES, is marked deleted but stays in the file, and the index is built after that.
  // By name the order is 3, 2, 1.
  ws.current().go_to(2);
  ws.current().lock();
  ws.current().delete_record();
  ws.current().unlock();
  if (indexed) ws.current().index_on("NAME", s.dir().file("CUSTOMER.NTX"), false);
  ws.close_current();
  ws.select(1);
}

std::vector<std::string> UtilTest::records(const std::string& table) {
  table::Workspace& ws = s.rt().db;
  const int saved = ws.selected();
  ws.select(41);
  s.use(table, "READBACK");
  std::vector<std::string> out;
  table::Area& a = ws.current();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    // The deleted record 2 of the customer table reads "*2.00|JONES|50.00||", its empty date and
    // memo leaving nothing between the bars.
    std::string line = a.deleted() ? "*" : "";
    for (int i = 0; i < a.fcount(); ++i) line += (i ? "|" : "") + shown(a.table().get(i));
    out.push_back(line);
  }
  ws.close_current();
  ws.select(saved);
  return out;
}

std::vector<std::string> UtilTest::names_in_order(const std::string& table, const std::string& index) {
  table::Workspace& ws = s.rt().db;
  const int saved = ws.selected();
  ws.select(41);
  s.use(table, "READBACK", {index});
  std::vector<std::string> out;
  table::Area& a = ws.current();
  const int name = a.table().field_index("NAME");
  for (a.go_top(); !a.eof(); a.skip(1)) out.push_back(shown(a.table().get(name)));
  ws.close_current();
  ws.select(saved);
  return out;
}

std::string UtilTest::row(int r) const {
  std::string t = s.screen_text(r, 0, 80);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

uint8_t UtilTest::colour_of(const std::string& var) const { return distinct_colour_attr(var); }

bool UtilTest::heard(double frequency) const {
  const auto& r = s.tones().recent();
  // Compared exactly, so a test must give the very frequency that was sounded.
  return std::any_of(r.begin(), r.end(), [&](const ToneRecord& t) { return t.frequency == frequency; });
}

std::string kovadb(const Session& s, const std::string& args) {
  // Starting in the session's directory lets args name files without a path. args reaches the
  // shell unquoted, so the caller quotes what needs it.
  return run_command("cd '" + s.dir().path() + "' && '" KOVADB_PATH "' " + args + " 2>&1");
}

bool have_dbfread() { return std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0; }

// Deleted records are printed after all the others, so the lines do not follow record order when
// there are any.
std::string dbfread(const std::string& path) {
  return run_command(
      "/usr/bin/python3 -c \"import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1], load=True, char_decode_errors='replace')\n"
      "for r in t.records: print('|'.join(str(v) for v in r.values()))\n"
      "for r in t.deleted: print('*'+'|'.join(str(v) for v in r.values()))\" '" +
      path + "' 2>&1");
}

}  // namespace kova::test
