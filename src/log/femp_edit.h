// FEMPEDIT: the full-screen form over every field of the current record, and the
// record lock that the log's procedures retry until it is granted.
#pragma once

#include <string>

namespace kova {
class Runtime;
namespace table {
class Area;
}
}  // namespace kova

namespace kova::shiplog {

// The most fields the form shows (two columns of 21 rows).
inline constexpr int kFormFields = 42;

// FEMPEDIT(): shows fields 1 to 42 of the current record (labels at columns 5 and
// 45, inputs one column after them, memo fields left out) and edits copies of them.
// Unless the READ ended with Esc, every field shown is written back from its copy
// under a record lock, taken when the form is done. Down keys queued before the call
// start the form further down. Returns the empty text.
std::string fempedit(Runtime& rt);

// LOCK() of the current record of `area`, retried until granted; the keyboard is
// looked at between tries (nothing is taken from it) and the clock waits a little.
void lock_record_retrying(Runtime& rt, table::Area& area);

}  // namespace kova::shiplog
