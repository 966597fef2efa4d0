// FLOG: the key handler of the log header browse - idle repaints, searches, the detail
// browse, the header form, a new log with its lines, and a whole log deleted or recalled.
#pragma once

#include <functional>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// What F3 opens: the detail browse of the current header (log_details of FLOGDET).
using LogDetailBrowse = std::function<void(Runtime&)>;

// FLOG(mode, column): the DBEDIT user function of the header browse over LOGHEAD
// (area 2). 0 ends the browse (Esc), 1 continues, 2 reads the records again. Control
// comes back with area 2 current and related to A on customer.
int flog(Runtime& rt, int mode, int column);
// FLOG with the detail browse given (the seam tests use).
int flog_with(Runtime& rt, int mode, int column, const LogDetailBrowse& details);

// The actions behind the keys, each returning what FLOG returns.
int flog_edit_header(Runtime& rt);    // F2, Enter: the header on the full-screen form
int flog_new_log(Runtime& rt);        // Ctrl-N: customer chosen, header added, lines
int flog_delete_recall(Runtime& rt);  // Ctrl-U: the log and all its lines toggled

// Area 2 current, its relations cleared and related to A on customer again.
void relate_log_to_customers(Runtime& rt);

}  // namespace kova::shiplog
