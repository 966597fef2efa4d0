// Whole-file reads and crash-safe whole-file writes over the I/O seam: settings, save
// files and edited texts are written to a temporary file, synced and renamed over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/files/io.h"

namespace kova::files {

// Reads the whole file; EFBIG when it is larger than `max_size` (nothing is allocated
// for it then).
io::Status read_file(io::FileIO& fs, const std::string& path, std::string& out, uint64_t max_size = UINT64_MAX);

// Reads the first `count` bytes of the file, or all of a shorter one.
io::Status read_head(io::FileIO& fs, const std::string& path, std::string& out, size_t count);

// The temporary name used beside `path` while it is rewritten.
std::string temp_name_for(const std::string& path);

// Writes `bytes` to the temporary name, syncs it, renames it over `path` and syncs the
// directory. On any failure the temporary file is removed and `path` keeps its old
// contents.
io::Status atomic_write(io::FileIO& fs, const std::string& path, std::string_view bytes);

}  // namespace kova::files
