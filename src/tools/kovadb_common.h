// What every kovadb command shares: its exit codes, the usage line, and an error told
// with the host's words for its error code.
#pragma once

#include <iosfwd>
#include <string>

namespace kova {
class RuntimeError;
}

namespace kova::tools {

inline constexpr int kFaults = 1;  // the work could not be done, or found faults
inline constexpr int kUsage = 2;   // the words do not make a command

// How long append and import wait for another station's file lock: 30 s in all.
inline constexpr int kFileLockAttempts = 600;
inline constexpr int kFileLockWaitMs = 50;
// Said once when an append or import meets another station's file lock on `path`.
void tell_file_lock_wait(std::ostream& err, const std::string& path);

// Prints "usage: kovadb <text>" and returns kUsage.
int usage(std::ostream& err, const char* text);

// The error's text, then the host's words for its error code when it has one.
std::string explain(const RuntimeError& e);

// Commands that write a large text to standard output in blocks of a megabyte (dump,
// export): when `out` is standard output and that is a pipe, the pipe is made to hold
// a whole block, so that the reader reads one while the next is formatted (the usual
// 64 KiB pipe makes the writer wait on the reader sixteen times a block). Where the
// system refuses, the pipe stays as it is.
void widen_output_pipe(const std::ostream& out);

}  // namespace kova::tools
