// The file tests the shell and the subsystems share: size and DOS date of the first
// file matching a name, whether a table file exists, and a table file's signature.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/value/value.h"

namespace kova {
class Runtime;
}

namespace kova::shell {

// What FILESZ gives for a name that matches no file: more than any caller allows.
inline constexpr uint64_t kNoFileSize = 9999999;

// FILESZ: the size of the first file matching the name or mask; kNoFileSize if none.
uint64_t filesz(Runtime& rt, std::string_view mask);
// FIL_DATE: the DOS date of the first matching file; the empty date if none.
DayNumber fil_date(Runtime& rt, std::string_view mask);
// OKFILE: the file named by the caller's THEDB exists as named or with ".DBF".
bool okfile(Runtime& rt);
// ISDBF: the table file (".DBF" added unless the name holds it) starts with a byte
// that marks a dBASE table: 3, 131, 57 or 58.
bool isdbf(Runtime& rt, std::string_view table_name);

}  // namespace kova::shell
