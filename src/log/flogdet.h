// FLOGDET: the detail-line browse of the current log header (F3 of the header browse)
// and its key handler - line delete and recall, lines added, a line edited, searches.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// The detail browse of the current header, as F3 of the header browse runs it: the
// detail table related to B on log and A on customer, positioned on the header's first
// line (with a row-24 message when the log number is empty or has no lines), browsed
// with flogdet until Esc. On return area 2 is current and related to A on customer,
// positioned on the header of the line that was current at the end.
void log_details(Runtime& rt);

// FLOGDET(mode, column): the detail browse's user function (DBEDIT protocol): 0 ends
// the browse, 1 continues, 2 repaints. After every change to a line the header of
// that line's log carries the sums of its live lines.
int flogdet(Runtime& rt, int mode, int column);

struct LogHeaderRef;
// The same for a browse opened for a log without lines (it then stands on another
// log's lines, or on none): the lines added belong to `lines_for`, the log chosen.
int flogdet(Runtime& rt, int mode, int column, const LogHeaderRef* lines_for);

}  // namespace kova::shiplog
