// The shipping-log reports: dialog rows follow the index list, the table opens shared
// with three attempts, and the report prints from the first record in the chosen order
// with the log date in the range.
#include "reports/log_report.h"

#include <string>

#include "log/kill_frm.h"
#include "reports/print_dialog.h"
#include "services/expr/expression.h"
#include "services/keys/key_codes.h"
#include "services/report/report_form.h"
#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/use_net.h"

namespace kova::reports {

namespace {

// Width of the title being edited; the picture in read_title shows 32 characters of it at a time.
constexpr int kTitleWidth = 80;
// Room beyond the default file name: "LOGHEAD.TXT" has 11 characters, so its field is 51 wide.
constexpr int kFileNameBlanks = 40;
// The label "Select Index -> " fills columns 2 to 17, so the list starts right after it.
constexpr int kListLeft = 18, kListRight = 35;

DayNumber today(Runtime& rt) {
  const LocalTime t = rt.os.clock.now();
  return date::from_ymd(t.year, t.month, t.day);
}

// Returns the position of the choice counted from 1, or 0 when none was made. That number serves
// later as the index order, so the list must stand in the order the files are opened.
int choose_index(Runtime& rt, const LogReportScreen& sc) {
  Value items = Value::array(sc.indexes.size());
  for (size_t i = 0; i < sc.indexes.size(); ++i) items.elements()[i] = Value::chr(std::string(sc.indexes[i].text));
  AchoiceArgs args;
  args.top = sc.index_row;
  args.left = kListLeft;
  // The last row is inclusive: five indexes from row 6 end at row 10.
  args.bottom = sc.index_row + static_cast<int>(sc.indexes.size()) - 1;
  args.right = kListRight;
  args.items = items.array_ptr();
  args.selectable = Value::logic(true);
  const int choice = rt.achoice(args);
  // The list can reach the row of the dates, as it does in REPORT1 at row 10, so it is cleared
  // before they are drawn.
  rt.screen.clear_rect(args.top, kListLeft, args.bottom, kListRight);
  return choice;
}

// Leaves the range in STARTDATE and ENDDATE, where the filter of print_through_form reads it by
// name. False means Esc.
bool read_dates(Runtime& rt, int row) {
  rt.vars.set("STARTDATE", Value::date(today(rt)));
  rt.vars.set("ENDDATE", Value::date(today(rt)));
  rt.at_say_get(row, 2, "Start Date: ", "STARTDATE");
  rt.at_say_get(row, 26, "Ending Date: ", "ENDDATE");
  const ReadResult r = rt.read();
  return !(r.escaped || r.last_key == key::kEsc);
}

bool read_title(Runtime& rt, int row) {
  shell::use_colour(rt, "WHITE");
  // The company name is offered as the title, padded so that there is room to type a longer one.
  rt.vars.set("XTEMP6", Value::chr(shell::pad(rt.vars.text_of("D_NAME"), kTitleWidth)));
  GetOptions opts;
  opts.picture = "@S32";
  rt.at_say_get(row, 2, "Enter Report Title: ", "XTEMP6", opts);
  const ReadResult r = rt.read();
  if (r.escaped || r.last_key == key::kEsc) return false;
  // The padding is taken off again because XTEMP6 becomes the heading of the report.
  rt.vars.set("XTEMP6", Value::chr(shell::alltrim(rt.vars.text_of("XTEMP6"))));
  return true;
}

// The index files beside the table, in the order of the choices; the handler may ask
// for another try. False when it abandons them.
bool open_indexes(Runtime& rt, const std::string& dir, const LogReportScreen& sc) {
  // Two parallel lists: paths is what gets opened, dos_names is what the user is shown when one
  // fails.
  std::vector<std::string> dos_names, paths;
  for (const LogReportIndex& ix : sc.indexes) {
    dos_names.push_back(dir + std::string(ix.file) + ".NTX");
    paths.push_back(rt.host_path(dos_names.back()));
  }
  for (;;) {
    try {
      rt.db.current().set_index(paths);
      return true;
    } catch (RuntimeError& e) {
      // An error names the file by its host path; this turns it back into the name built from
      // D_DBLOC before the handler sees it.
      for (size_t i = 0; i < paths.size(); ++i)
        if (e.subject() == paths[i]) e.with_subject(dos_names[i]);
      if (rt.errors.raise(e).kind != ErrorOutcome::Retry) return false;
    }
  }
}

// order is the number returned by choose_index. On false the work area has been closed again; a
// table that will not open is announced here, while index errors have gone through the handler in
// open_indexes.
bool open_table(Runtime& rt, const LogReportScreen& sc, int order) {
  rt.db.select(1);
  const std::string dir = rt.vars.text_of("D_DBLOC");
  if (!shell::use_net(rt, dir + std::string(sc.table), false, 3)) {
    shell::ttone(rt, 2323, 3);
    rt.screen.clear_to_end_of_row(24, 0);
    rt.screen.say(24, 0, "Cannot OPEN " + std::string(sc.table) + ".DBF!  Being Used Exclusively or Missing!");
    rt.db.close_current();
    rt.keys.inkey(3);
    return false;
  }
  if (!open_indexes(rt, dir, sc)) {
    rt.db.close_current();
    return false;
  }
  rt.db.current().go_top();
  rt.db.current().set_order(order);
  return true;
}

// Expects the table open in the chosen order and the printer routed. It leaves output switched to
// the printer on every return, and finish switches it back.
void print_through_form(Runtime& rt, const LogReportScreen& sc) {
  if (sc.cursor_off_while_printing) rt.screen.set_cursor(false);
  shell::use_colour(rt, "WBLINK");
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 2, "Standby, While I print this report...   Press  Esc  to Abort...");
  // Puts the standby message on the terminal before the report starts.
  rt.os.terminal.present();
  table::Area& area = rt.db.current();
  // Needed after set_order in open_table: the first record is now the first of the chosen index.
  area.go_top();
  rt.out.set_device_print(true);
  rt.out.set_console(false);
  const std::string form = std::string(sc.form) + ".FRM";
  // Without the form nothing prints, and the caller still goes through finish.
  if (!rt.files.file(form)) return;
  // Compiled once and evaluated for each record tested. Both ends count: with the two dates equal,
  // that single day is printed, and with the start after the end no record fits.
  const Expression in_range = Expression::compile("DATE >= STARTDATE .AND. DATE <= ENDDATE");
  report::ReportRequest req;
  req.form_name = form;
  req.heading = Value::chr(rt.vars.text_of("XTEMP6"));
  // in_range is held by reference, which works because report_form is called before this function
  // ends.
  req.filter = [&rt, &in_range] {
    const Value v = in_range.eval(rt.expr());
    return v.is_logic() && v.truth();
  };
  // Unlike the filter, which skips a record, this condition ends the report as soon as it turns
  // false.
  req.while_condition = [&rt] { return shiplog::kill_frm(rt); };
  req.to_print = true;
  report::report_form(rt, req);
}

// The end of every path after the routing was chosen: tables closed, output back on
// the screen, the printer (and a print file) released.
void finish(Runtime& rt) {
  rt.db.close_all();
  rt.out.set_console(true);
  rt.out.set_device_print(false);
  rt.out.set_printer("");
}

}  // namespace

// Takes the steps in a fixed order: index, dates, destination, title, table, report. Leaving
// before the destination is chosen restores just the screen; after that every path runs finish
// first, because a printer or print file is routed.
void log_report(Runtime& rt, const LogReportScreen& sc) {
  ProcFrame frame(rt, sc.procedure);
  for (const char* name : {"X1", "STARTDATE", "ENDDATE", "XXX", "XNAME", "XTEMP6", "SCRN3"})
    rt.vars.declare_private(name);
  Screen& s = rt.screen;
  const std::string scrn3 = s.save(2, 0, 22, 57);
  auto leave = [&] { s.restore(2, 0, 22, 57, scrn3); };

  shell::use_colour(rt, "BLUE");
  s.clear_rect(2, 1, 21, 56);
  s.box(2, 1, 21, 57, BoxLine::Double);
  s.clear_to_end_of_row(24, 0);
  shell::use_colour(rt, "YELLOW");
  for (size_t i = 0; i < sc.intro.size(); ++i) s.say(3 + static_cast<int>(i), 2, sc.intro[i]);
  shell::use_colour(rt, "WHITE");
  s.say(sc.index_row, 2, sc.select_label);

  s.set_cursor(true);
  const int order = choose_index(rt, sc);
  rt.vars.set("X1", Value::num(order));
  if (order == 0) return leave();
  // The choice counts from 1 and the vector from 0. The text is written where the cleared list
  // began, so the chosen index stays in view.
  s.say(sc.index_row, kListLeft, sc.indexes[static_cast<size_t>(order - 1)].text);

  if (!read_dates(rt, sc.date_row)) return leave();

  PrintDialog dialog;
  dialog.row = sc.dialog_row;
  dialog.col = 2;
  dialog.default_name = sc.default_file;
  dialog.name_width = static_cast<int>(sc.default_file.size()) + kFileNameBlanks;
  dialog.picture = "@S32";
  dialog.cursor_off_for_bar = sc.cursor_off_for_printer_question;
  const PrintChoice where = print_or_file(rt, dialog);
  // An abandoned dialog also sets 1 here; the test on the next line tells the two apart.
  rt.vars.set("XXX", Value::num(where.target == PrintTarget::File ? 2 : 1));
  if (where.target == PrintTarget::Abandoned) return leave();
  // From here the printer is routed: every way out releases it (and a print file).
  if (read_title(rt, sc.title_row) && open_table(rt, sc, order)) print_through_form(rt, sc);
  // Reached after a printed report, after Esc in the title and after a table that did not open.
  finish(rt);
  leave();
  shell::use_colour(rt, "WHITE");
}

}  // namespace kova::reports
