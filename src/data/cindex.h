// CINDEX: builds one index file while a box shows the table, the index, the record
// count and a bar from 0 to 100 %, drawn by FCINDEX()/FNINDEX() called from the key.
#pragma once

#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::data {

// Registers FCINDEX() and FNINDEX(): each draws the bar for the current record of the
// current area and returns "" or 0, so that appended to a key it changes no key value.
// CINDEX registers them when they are not registered yet.
void register_cindex_functions(Runtime& rt);

// CINDEX(table, index, key): `table` is the DOS name without extension, `index` the
// index file (".NTX" added when it has no extension). The table is opened shared in
// the current work area (when that area holds it already, as it is), the index is
// built on key + the progress call and closed, and the key text the file stores is
// cut back to the plain key so a later open never draws. True when the cut-back
// succeeded; false when the table was refused or the build failed. The table stays
// open without indexes; the box's rows and the colours are put back.
bool cindex(Runtime& rt, std::string_view table, std::string_view index, std::string_view key);

}  // namespace kova::data
