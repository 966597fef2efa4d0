// LABELS and DBCHOSE2: ship-to labels printed one at a time from a browse of the log
// headers, each exactly six printer lines whatever lines it leaves out.
#include <string>
#include <vector>

#include "log/finder.h"
#include "reports/labels.h"
#include "reports/report_entries.h"
#include "reports/setprnt.h"
#include "services/forms/dbedit.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_keys.h"
#include "shell/use_net.h"

namespace kova::reports {

namespace {

// Longest text of a label line, and the inner width of the picture on the screen.
constexpr int kLabelWidth = 30;
constexpr int kLabelColumn = 3;
// Left edge of the picture: the edge stands in column 12, the text in 13 to 42 and the right edge
// in 43.
constexpr int kPictureLeft = 12;

// Reads from the selected work area. A field that does not exist or is not text gives an empty
// string, so callers treat it like a blank one.
std::string field(Runtime& rt, std::string_view name) {
  const FieldRef f = rt.db.find_field(rt.db.selected(), name);
  if (!f.valid()) return {};
  const Value v = rt.db.field_value(f);
  return v.is_text() ? v.text() : std::string();
}

std::string rtrim(std::string s) {
  // For a string of blanks the search gives npos, and npos + 1 is 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The city loses its padding before the comma: "Austin    " and "TX" give "Austin, TX". With both
// fields blank the comma remains, which is why label_lines tests them first.
std::string city_line(Runtime& rt) { return rtrim(field(rt, "SHIPCITY")) + ", " + field(rt, "SHIPSTATE"); }

// The lines a label prints, top to bottom, and how many were left out.
std::vector<std::string> label_lines(Runtime& rt, int& left_out) {
  std::vector<std::string> lines;
  // Lines kept plus lines left out come to five for every record, which print_label needs to fill
  // out the label. Each branch below therefore adds to one or the other.
  left_out = 0;
  auto first30 = [](const std::string& s) { return s.substr(0, kLabelWidth); };
  lines.push_back(first30(field(rt, "SHIPNAME")));
  for (const char* addr : {"SHIPADDR1", "SHIPADDR2"}) {
    const std::string a = field(rt, addr);
    if (blank(a))
      ++left_out;
    else
      lines.push_back(first30(a));
  }
  // The line is dropped when both parts are blank; either one alone still prints it.
  if (blank(field(rt, "SHIPCITY")) && blank(field(rt, "SHIPSTATE")))
    ++left_out;
  else
    lines.push_back(first30(city_line(rt)));
  // Name and ZIP are added even when blank; they are not counted as left out.
  lines.push_back(first30(field(rt, "SHIPZIP")));
  return lines;
}

// Routes the printer for a single label and releases it again, so nothing stays routed while the
// user browses for the next one.
void print_label(Runtime& rt) {
  setprnt(rt, rt.vars.text_of("D_PORT"));
  rt.out.set_console(false);
  rt.out.set_device_print(true);
  int left_out = 0;
  for (const std::string& line : label_lines(rt, left_out))
    rt.out.say(rt.out.prow() + 1, kLabelColumn, Value::chr(line));
  // Moves past the omitted lines and one more, to make six. With no second address four lines
  // print and left_out is 1, so this advances two rows: 4 + 2 = 6. Without it a short label would
  // make the following ones creep upwards.
  rt.out.say(rt.out.prow() + left_out + 1, 0, Value::chr(""));
  rt.out.set_console(true);
  rt.out.set_device_print(false);
  rt.out.set_printer("");
}

void draw_screen(Runtime& rt) {
  Screen& s = rt.screen;
  shell::use_colour(rt, "BLUE");
  s.clear_to_end_of_row(24, 0);
  s.clear_rect(2, 1, 23, 56);
  s.box(2, 1, 23, 57, BoxLine::Double);
  shell::use_colour(rt, "YELLOW");
  s.say(3, 2, "Use this option to print the Customer SHIP TO address");
  s.say(4, 2, "Labels. The Address Label is the standard size of");
  s.say(5, 2, " 3.5x15/16, 6LPI, and contains the following fields:");
  s.say(8, 2, "Data is derived from the database: LOGHEAD.DBF");
  shell::use_colour(rt, "CYAN");
  s.say(6, 9, "SHIPNAME   SHIPADDR1    SHIPADDR2");
  s.say(7, 9, "SHIPCITY   SHIPSTATE    SHIPZIP");
  shell::use_colour(rt, "INVERSE1");
  // 32 is the 30 characters of text and one edge character on either side; the bars at rows 9 and
  // 15 enclose the five text rows 10 to 14.
  const std::string full(32, '\xDB');
  s.say(9, kPictureLeft, full);
  s.say(15, kPictureLeft, full);
  const char* holders[] = {"NAMExxxxxxxxxxxxxxxxxxxxxxxxxx", "ADDR1xxxxxxxxxxxxxxxxxxxxxxxxx",
                           "ADDR2xxxxxxxxxxxxxxxxxxxxxxxxx", "CITY, STATE", "ZIPxxxxxxx"};
  // dbchose2 later writes the record's values over these placeholders, at the same rows but one
  // column further right, so the edges survive.
  for (int i = 0; i < 5; ++i) s.say(10 + i, kPictureLeft, "\xDD" + shell::pad(holders[i], kLabelWidth) + "\xDB");
}

// The whole line is drawn in green, then the key names are written over it in other colours.
// Columns 2, 14 and 36 are where those names start in the green text, so a change of wording must
// move them too.
void draw_key_line(Runtime& rt) {
  Screen& s = rt.screen;
  shell::use_colour(rt, "GREEN");
  s.say(22, 2, "Esc (Exit)  Enter/Return (Print)  F5/F6/F7/F8/F9 (Find)");
  shell::use_colour(rt, "WHITE");
  s.say(22, 2, "Esc");
  s.say(22, 36, "F5/F6/F7/F8/F9");
  shell::use_colour(rt, "WBLINK");
  s.say(22, 14, "Enter/Return");
}

// Opens LOGHEAD shared in work area 1 with its five indexes. When it returns false the area has
// been closed and the message has been shown, so the caller has only its own screen and output to
// put back.
bool open_headers(Runtime& rt) {
  rt.db.select(1);
  const std::string dir = rt.vars.text_of("D_DBLOC");
  if (shell::use_net(rt, dir + "LOGHEAD", false, 3)) {
    std::vector<std::string> paths;
    // The order is a rule: the position here is the index number, so LOGHEAD is order 1, the one
    // the browse starts in.
    for (const char* ix : {"LOGHEAD", "LOGname", "LOGINVC", "LOGcust", "LOGSHIP"})
      paths.push_back(rt.host_path(dir + ix + ".NTX"));
    for (;;) {
      try {
        rt.db.current().set_index(paths);
        rt.db.current().go_top();
        rt.db.current().set_order(1);
        return true;
      } catch (const RuntimeError& e) {
        // Retry goes round the loop and opens the indexes again. Any other outcome leaves the loop
        // and ends in the same message as a table that could not be opened.
        if (rt.errors.raise(e).kind != ErrorOutcome::Retry) break;
      }
    }
  }
  shell::ttone(rt, 2323, 3);
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, "Cannot OPEN LOGHEAD.DBF!  Being Used Exclusively or Missing!");
  rt.db.close_current();
  rt.keys.inkey(3);
  return false;
}

std::vector<std::string> field_names(Runtime& rt) {
  std::vector<std::string> names;
  const table::Area& a = rt.db.current();
  // Field numbers start at 1, hence the inclusive bound.
  for (int i = 1; i <= a.fcount(); ++i) names.push_back(a.field_name(i));
  return names;
}

}  // namespace

// Called by the browse in labels. The modes from idle to empty redraw the picture and return
// without acting on the key; in the other modes the key decides whether the browse goes on,
// repaints or ends.
int dbchose2(Runtime& rt, int mode, int column) {
  ProcFrame frame(rt, "DBCHOSE2");
  const int k = rt.keys.lastkey();
  if (mode >= dbedit_mode::kIdle && mode <= dbedit_mode::kEmpty) {
    Screen& s = rt.screen;
    shell::use_colour(rt, "INVERSE");
    const std::string rows[] = {field(rt, "SHIPNAME"), field(rt, "SHIPADDR1"), field(rt, "SHIPADDR2"), city_line(rt),
                                field(rt, "SHIPZIP")};
    for (int i = 0; i < 5; ++i) s.say(10 + i, kPictureLeft + 1, shell::pad(rows[i], kLabelWidth));
    shell::use_colour(rt, "WHITE");
    shell::statline2(rt);
    return dbedit_result::kContinue;
  }
  // Function-key codes fall as the key number rises, so F5 is the upper bound and F10 the lower
  // one.
  if (k <= key::function_key(5) && k >= key::function_key(10)) {
    shiplog::finder(rt, 3);
    shell::statline2(rt);
    return dbedit_result::kRepaint;
  }
  // Both keys end the browse alike; labels tells them apart afterwards by the last key.
  if (k == key::kEsc || k == key::kEnter) return dbedit_result::kQuit;
  const table::Area& a = rt.db.current();
  // A data key starts a search only when the table has records and the browse stands on one of
  // them.
  if (shell::isdata(k) && !a.eof() && a.lastrec() > 0) {
    shiplog::finderx(rt);
    shell::statline2(rt);
    return dbedit_result::kRepaint;
  }
  return dbedit_result::kContinue;
}

// Browses the headers and prints a label on each Enter, until Esc. The browse and the printing
// share the current record of the selected area: dbchose2 shows it, print_label prints it.
void labels(Runtime& rt) {
  ProcFrame frame(rt, "LABELS");
  for (const char* name : {"SCRN3", "ARRTEMP1", "I"}) rt.vars.declare_private(name);
  Screen& s = rt.screen;
  const std::string scrn3 = s.save(2, 0, 23, 57);
  auto leave = [&] {
    shell::use_colour(rt, "WHITE");
    rt.out.set_device_print(false);
    rt.out.set_printer("");
    s.clear_to_end_of_row(24, 0);
    s.restore(2, 0, 23, 57, scrn3);
  };
  draw_screen(rt);
  if (!open_headers(rt)) return leave();
  const std::vector<std::string> names = field_names(rt);
  shell::use_colour(rt, "YELLOW");
  s.say(17, 2, "Select Customer ->");
  rt.db.current().set_order(1);
  rt.db.current().go_top();
  draw_key_line(rt);

  DbeditStyle style;
  style.heading_sep = "";
  style.column_sep = " ";
  // dbedit returns on Enter as well as on Esc, so each pass is one browse and at most one label;
  // the table stays open between passes.
  for (;;) {
    shell::use_colour(rt, "WHITE");
    rt.dbedit(
        16, 20, 21, 56, names, [&rt](int mode, int column) { return dbchose2(rt, mode, column); }, style);
    if (rt.keys.lastkey() == key::kEsc) break;
    // With no shipments (or none left to show) there is no label to print.
    if (!rt.db.current().eof()) print_label(rt);
  }
  // The headers are not kept open after the labels: no table stays open between
  // the choices of the menus.
  rt.db.close_current();
  leave();
}

}  // namespace kova::reports
