// BROWSE DATABASES: BROWSEIT opens any table of the data directory in the table
// browser, and DBFUNCT, its key handler, edits cells, records, memos and marks in place.
#pragma once

namespace kova {
class Runtime;
}

namespace kova::utilities {

// BROWSEIT: prompts for the table and browses it shared until Esc. Leaves the table
// open (the Utilities menu closes it).
void browseit(Runtime& rt);

// DBFUNCT(F_SCRIPT, MODE): the browser's user function over the current area; the
// column is 1-based. 0 leaves, 1 goes on, 2 reads the records again.
int dbfunct(Runtime& rt, int column, int mode);

}  // namespace kova::utilities
