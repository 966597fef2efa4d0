// Whether a file is held open as a table by some open of it - another station's, or
// another work area of this one - told by the lock bytes that every table open takes.
#pragma once

#include <string>

#include "services/files/io.h"

namespace kova::table {

// True when the file exists and an open of it as a table (shared or exclusive) holds
// its open lock. A file that is no open table, a missing file and a file system that
// keeps no locks answer false: nothing known holds them.
bool open_elsewhere(io::FileIO& io, const std::string& path);

}  // namespace kova::table
