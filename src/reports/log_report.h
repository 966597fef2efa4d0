// What the two shipping-log reports share: the dialog (index, date range, printer or
// file, title), the shared open of the table with its indexes, and the printing of
// the report through its form, stopped by Esc.
#pragma once

#include <string_view>
#include <vector>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::reports {

struct LogReportIndex {
  std::string_view text;  // "Log Number"
  std::string_view file;  // "LOGHEAD", in D_DBLOC
};

struct LogReportScreen {
  std::string_view procedure;                          // "REPORT1"
  std::string_view table;                              // "LOGHEAD", in D_DBLOC
  std::vector<std::string_view> intro;                 // yellow lines from row 3
  std::string_view select_label;                       // "Select Index -> "
  int index_row = 6;                                   // the label and the list
  int date_row = 10, dialog_row = 12, title_row = 16;  // the file name: dialog_row + 2
  std::vector<LogReportIndex> indexes;
  std::string_view default_file;                // "LOGHEAD.TXT"
  std::string_view form;                        // "LOGHEAD"
  bool cursor_off_for_printer_question = true;  // false: on through every entry
  bool cursor_off_while_printing = false;
};

// Runs the dialog and prints the report; every work area is closed and the printer
// routed back to the standard printer when it ends.
void log_report(Runtime& rt, const LogReportScreen& screen);

}  // namespace kova::reports
