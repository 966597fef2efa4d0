// The structure editor of CREATE DATABASE and MODIFY DATABASE: the table browser over a
// structure table with DBFUNCT6's key table and FNEW's checks of each typed value.
#pragma once

#include <string>

namespace kova {
class Runtime;
}

namespace kova::utilities {

// DBFUNCT6(I, MODE): the browser's user function over the structure table of the
// current area (open exclusively); 0 leaves, 1 continues, 2 repaints.
int dbfunct6(Runtime& rt, int column, int mode);

// FNEW(DUMMY, I): the check of the value GET_DATA typed into column `column` of the
// current row; false refuses it with a tone.
bool fnew(Runtime& rt, int column);

// The browser over the structure table in the current area, in the box the caller
// drew; `double_rules` draws the modify screen's separators. Returns the key that
// ended it (Esc or Ctrl-W); rows without a name are gone by then.
int edit_structure(Runtime& rt, bool double_rules);

}  // namespace kova::utilities
