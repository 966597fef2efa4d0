// FEMPEDIT5: the full-screen editor of every character field of the current record,
// in two columns of 21 rows, as the driver browser's F2 opens it.
#pragma once

#include <string>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::printer {

// Labels (the field name and ": ", 12 characters) at column 5 from row 2, inputs at
// column 18; from the 22nd field on at row 2, column 45. Esc stores nothing;
// otherwise every field is written back under the record lock, retried until
// granted. Returns "".
std::string fempedit5(Runtime& rt);

}  // namespace kova::printer
