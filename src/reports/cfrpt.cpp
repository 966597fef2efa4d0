// CFRPT: the configuration status report, one page listing every setting as the
// settings file holds it, laid out line by line (no report form).
#include <cstdio>
#include <string>

#include "reports/print_dialog.h"
#include "reports/report_entries.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "shell/colorset.h"
#include "shell/settings.h"

namespace kova::reports {

namespace {

// A missing variable, or one that is not logical, reads as "No"; the order of the tests keeps
// truth() from being asked of either.
std::string yes_no(Runtime& rt, std::string_view name) {
  const Value* v = rt.vars.find(name);
  return v != nullptr && v->is_logic() && v->truth() ? "Yes" : "No";
}

// One line at the printer row below the current one (`rows` below), at a column.
void line(Runtime& rt, int col, const std::string& text, int rows = 1) {
  // Rows count from the printer's present row, so the calls in print_settings must stay in the
  // order of the page.
  rt.out.say(rt.out.prow() + rows, col, Value::chr(text));
}

void print_settings(Runtime& rt) {
  const LocalTime t = rt.os.clock.now();
  // 42 is the length of the title line, so the two rules above and below it end flush with it.
  const std::string plus(42, '+');
  line(rt, 12, plus);
  line(rt, 12, "+ KOVA SHIPPING LOG CONFIGURATION REPORT +");
  line(rt, 12, plus);
  line(rt, 3, date::dtoc(date::from_ymd(t.year, t.month, t.day)));
  // Eight characters of hh:mm:ss and the closing null.
  char time[9];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  line(rt, 3, time);
  // The 2 leaves one blank line after the time. Labels are padded to 31 characters, so from column
  // 3 the values start at column 34; a new label has to keep that width.
  line(rt, 3, "                 Company Name: " + rt.vars.text_of("D_NAME"), 2);
  line(rt, 3, "               Address Line 1: " + rt.vars.text_of("D_ADDR1"));
  line(rt, 3, "               Address Line 2: " + rt.vars.text_of("D_ADDR2"));
  line(rt, 3, "              City, State Zip: " + rt.vars.text_of("D_CITY"));
  line(rt, 3, "                    Telephone: " + rt.vars.text_of("D_TELE"));
  line(rt, 3, "     Default Shipper/Shipment: " + rt.vars.text_of("D_SHIPPER"));
  line(rt, 3, "  Inventory Database Location: " + rt.vars.text_of("D_INVLOC"));
  line(rt, 3, "        POS Database Location: " + rt.vars.text_of("D_POSLOC"));
  line(rt, 3, "   Customer Database Location: " + rt.vars.text_of("D_CUSLOC"));
  line(rt, 3, "            Current Directory: " + rt.vars.text_of("D_DBLOC"));
  // "ST" anywhere in D_PRINT, in capitals, means a standard printer; any other text, an empty one
  // included, is reported as a laser printer.
  const bool standard = rt.vars.text_of("D_PRINT").find("ST") != std::string::npos;
  line(rt, 3, std::string("          Report Printer Type: ") + (standard ? "STANDARD PRINTER" : "LASER PRINTER"));
  line(rt, 3, "          Report Printer Port: LPT" + rt.vars.text_of("D_PORT"));
  line(rt, 3, "              Visual Indexing: " + yes_no(rt, "D_VISUAL"));
  line(rt, 3, "  Automatically Reindex Daily: " + yes_no(rt, "D_AINDEX"));
  line(rt, 3, "                        Color: " + yes_no(rt, "D_COLOR"));
  line(rt, 3, "               High Intensity: " + yes_no(rt, "D_INTEN"));
}

}  // namespace

// Asks for the destination, rereads the settings, gives one chance to abort, then prints the page.
// Once print_or_file has routed the output, both the abort and the normal end must release the
// printer and put the screen back.
void cfrpt(Runtime& rt) {
  ProcFrame frame(rt, "CFRPT");
  for (const char* name : {"X", "XNAME", "SCRN3"}) rt.vars.declare_private(name);
  Screen& s = rt.screen;
  const std::string scrn3 = s.save(2, 0, 22, 57);
  // Shared by the two early exits. After Esc at the standby message the output is already routed,
  // so the printer is released here as well as the screen restored.
  auto leave = [&] {
    s.restore(2, 0, 22, 57, scrn3);
    rt.out.set_device_print(false);
    rt.out.set_console(true);
    rt.out.set_printer("");
  };
  shell::use_colour(rt, "BLUE");
  s.clear_to_end_of_row(24, 0);
  s.clear_rect(2, 1, 10, 56);
  s.box(2, 1, 10, 57, BoxLine::Double);
  shell::use_colour(rt, "YELLOW");
  s.say(3, 2, "The Configuration Status Settings Report lists all of");
  s.say(4, 2, "configuration settings (found in file KOVALOG.CFG).");
  s.say(5, 2, "This is Not a Report Form.");

  shell::use_colour(rt, "WHITE");
  s.set_cursor(true);
  PrintDialog dialog;
  dialog.row = 7;
  dialog.col = 2;
  dialog.default_name = "CONFIG.TXT";
  dialog.name_width = 23;
  const PrintChoice where = print_or_file(rt, dialog);
  // X is 0 for abandoned, 1 for the printer and 2 for a file; the key read further down replaces
  // it.
  rt.vars.set("X", Value::num(where.target == PrintTarget::Abandoned ? 0 : where.target == PrintTarget::File ? 2 : 1));
  if (where.target == PrintTarget::Abandoned) return leave();

  // The reread makes the page show the file's values and not what memory held. It comes after the
  // dialog, so leaving there skips it. The name is joined on directly, so D_DBLOC must be empty or
  // end in its separator.
  shell::restore_settings(rt, rt.vars.text_of("D_DBLOC") + "KOVALOG.cfg");
  s.set_cursor(false);
  shell::use_colour(rt, "WBLINK");
  s.clear_to_end_of_row(24, 0);
  s.say(24, 2, "Standby, While I print this report...   Press  Esc  to Abort...");
  shell::use_colour(rt, "WHITE");
  // The keyboard is looked at once, before the first line; print_settings does not check for Esc
  // while it runs.
  const int pressed = rt.keys.inkey();
  rt.vars.set("X", Value::num(pressed));
  if (pressed == key::kEsc) return leave();

  // From here say() goes to the printer and not to the screen, which is what line() relies on.
  rt.out.set_console(false);
  rt.out.set_device_print(true);
  print_settings(rt);
  // The page is ejected while the output is still routed to the chosen destination; after
  // set_printer("") the eject would no longer go there.
  rt.out.eject();
  rt.out.set_console(true);
  rt.out.set_printer("");
  rt.out.set_device_print(false);
  s.restore(2, 0, 22, 57, scrn3);
}

}  // namespace kova::reports
