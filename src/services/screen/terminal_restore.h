// Putting the terminal back on every way out: normal end, exit(), and the crash and
// stop signals (SIGSEGV, SIGABRT, SIGTERM, SIGHUP, SIGINT). Signal handlers can only
// reach static storage, so this unit keeps the one saved terminal state there.
#pragma once

#include <termios.h>
#include <csignal>
#include <string>

namespace kova::terminal_restore {

inline constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGTERM, SIGHUP, SIGINT, SIGBUS, SIGFPE};
inline constexpr size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// The program's dispositions of those signals, taken before ncurses starts: it puts in
// handlers of its own that call exit() from inside the signal, and these go back over
// them.
class SavedDispositions {
 public:
  SavedDispositions();
  void put_back() const;

 private:
  struct sigaction actions_[kSignalCount] = {};
};

// Remembers the terminal's original mode and the bytes that undo the program's
// changes (leave the alternate screen, show the cursor, plain colours, mouse off), and
// installs the signal handlers (not for a signal the program was started with ignored)
// and an exit hook. A second arm replaces the first.
void arm(int fd, const termios& original, const std::string& reset_bytes);
// Removes the handlers again (after a normal restore).
void disarm();
// Writes the reset bytes and the original mode, once; safe inside a signal handler.
void restore_now();

}  // namespace kova::terminal_restore
