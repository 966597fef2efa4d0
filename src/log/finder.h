// FINDER and FINDERX: the search box every browse opens to jump to a record by the
// key of one of its indexes (F5 to F9) or of the index in use (a typed character).
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// FINDER(offset): index |LASTKEY()| - offset of the current area becomes the order
// and its key is asked for and sought. 1 when there is no such index (a short beep),
// else 2: the caller repaints. Not found, the pointer goes back where it was.
int finder(Runtime& rt, int offset);
// FINDERX(): the same on the controlling index, with the last key already typed into
// the value. 1 when no index controls, else 2.
int finderx(Runtime& rt);

}  // namespace kova::shiplog
