// The real I/O seam on a POSIX host: positioned reads and writes, fsync, rename and
// byte-range locks on the open file description (F_OFD_SETLK, never waiting).
#pragma once

#include <memory>

#include "services/files/io.h"

namespace kova::io {

// Handles are the host's file descriptors; each open is its own open file
// description, so two opens of one file hold separate locks that conflict.
std::unique_ptr<FileIO> make_posix_io();

}  // namespace kova::io
