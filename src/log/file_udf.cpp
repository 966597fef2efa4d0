// FILE_UDF: line and column of the memo editor on row 24.
#include "log/file_udf.h"

#include <string>

#include "services/runtime/runtime.h"
#include "shell/helpers.h"

namespace kova::shiplog {

Value file_udf(Runtime& rt, int /*mode*/, int line, int column) {
  rt.screen.say(24, 65, shell::pad(std::to_string(line) + "/" + std::to_string(column), 11));
  return Value::chr("");
}

}  // namespace kova::shiplog
