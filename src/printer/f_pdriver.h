// "Change Default Printer": the browser of the driver table with its key handler
// F_PDRIVER (edit, add, delete/recall, make the default).
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::printer {

// Opens the driver table in work area 8 and browses it. False when the table could
// not be opened (after a low tone); the caller then ends as on Exit. Work area 1 is
// selected afterwards.
bool change_default_printer(Runtime& rt);

// F_PDRIVER(mode, column): the browser's user function; 0 leaves, 1 continues, 2
// re-reads. F2 (or the key 141 that Ctrl-N queues) edits the record with FEMPEDIT5,
// Ctrl-N appends a blank record, Ctrl-U deletes or recalls under the record lock,
// Enter makes the record the default printer and saves PDRIVER.CFG.
int f_pdriver(Runtime& rt, int mode, int column);

}  // namespace kova::printer
