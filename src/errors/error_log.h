// The error file KOVAERR.TXT and the CONFIG.SYS the open-error advice leaves behind:
// plain file operations whose failures are swallowed, safe for several stations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/files/clock.h"
#include "services/files/io.h"

namespace kova::errors {

inline constexpr std::string_view kErrorLogName = "KOVAERR.TXT";
inline constexpr std::string_view kConfigSysName = "CONFIG.SYS";
// The log is emptied when it has grown past this, tested before each write.
inline constexpr uint64_t kErrorLogLimit = 32000;

// "Date: 03/15/93 Time: 14:05:09 ** Error: " + text + CR LF.
std::string error_log_line(const LocalTime& when, std::string_view text);

enum class LogWrite { Appended, EmptiedFirst, Failed };

// Appends one line at the end of the file (created when missing), emptying it first
// when it is larger than `limit`. Stations share the file: the size test, the
// emptying and the single write happen under a write lock on a byte far past any
// data, so two stations never interleave or overwrite each other's lines. The lock is
// tried for a short while (waits on `clock`); a file system without locks, or a lock
// never freed, still gets the line written.
LogWrite append_error_line(io::FileIO& fs, Clock& clock, const std::string& host_path, std::string_view line,
                           uint64_t limit = kErrorLogLimit);

// Whether the file holds a line for the error `text`, as append_error_line writes it
// (whatever its date and time). False when the file cannot be read.
bool error_logged(io::FileIO& fs, const std::string& host_path, std::string_view text);

// Creates CONFIG.SYS with "BUFFERS=10" and "FILES=99" when no file of that name
// exists; an existing one (even one made a moment ago by another station) is never
// opened for writing. True when this call created it.
bool create_config_sys(io::FileIO& fs, const std::string& host_path);

}  // namespace kova::errors
