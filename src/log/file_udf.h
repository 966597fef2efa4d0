// FILE_UDF: the memo editor's user function that keeps the cursor's line and column
// on the status row while free text is edited.
#pragma once

#include "services/value/value.h"

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// Writes "line/column" padded to 11 characters at row 24, column 65 after every key,
// whatever the mode; returns the empty text, so the editor handles the key itself.
Value file_udf(Runtime& rt, int mode, int line, int column);

}  // namespace kova::shiplog
