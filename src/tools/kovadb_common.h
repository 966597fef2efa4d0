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

// Prints "usage: kovadb <text>" and returns kUsage.
int usage(std::ostream& err, const char* text);

// The error's text, then the host's words for its error code when it has one.
std::string explain(const RuntimeError& e);

}  // namespace kova::tools
