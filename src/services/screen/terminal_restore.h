// Putting the terminal back on every way out: normal end, exit(), and the crash and
// stop signals (SIGSEGV, SIGABRT, SIGTERM, SIGHUP, SIGINT). Signal handlers can only
// reach static storage, so this unit keeps the one saved terminal state there.
#pragma once

#include <string>
#include <termios.h>

namespace kova::terminal_restore {

// Remembers the terminal's original mode and the bytes that undo the program's
// changes (leave the alternate screen, show the cursor, plain colours, mouse off), and
// installs the signal handlers and an exit hook. A second arm replaces the first.
void arm(int fd, const termios& original, const std::string& reset_bytes);
// Removes the handlers again (after a normal restore).
void disarm();
// Writes the reset bytes and the original mode, once; safe inside a signal handler.
void restore_now();

}  // namespace kova::terminal_restore
