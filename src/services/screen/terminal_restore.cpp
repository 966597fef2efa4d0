// Async-signal-safe terminal reset: only write(), tcsetattr(), sigaction() and raise()
// run inside the handler; the state they need is prepared beforehand.
#include "services/screen/terminal_restore.h"

#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kova::terminal_restore {

namespace {

// The saved state. Written only while no handler is installed (arm/disarm), read by
// the handlers.
struct Saved {
  int fd = -1;
  termios mode{};
  char reset[256] = {};
  size_t reset_len = 0;
  struct sigaction previous[kSignalCount] = {};
  bool installed[kSignalCount] = {};
  bool handlers_installed = false;
  bool exit_hook_registered = false;
};
Saved saved;
volatile sig_atomic_t pending_restore = 0;

void on_signal(int sig) {
  restore_now();
  // Hand the signal on to whoever had it before (the default action, or a sanitizer's
  // report), then let it take its course.
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == sig) sigaction(sig, &saved.previous[i], nullptr);
  }
  raise(sig);
}

void at_exit() { restore_now(); }

void remove_handlers() {
  if (!saved.handlers_installed) return;
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (saved.installed[i]) sigaction(kSignals[i], &saved.previous[i], nullptr);
    saved.installed[i] = false;
  }
  saved.handlers_installed = false;
}

}  // namespace

SavedDispositions::SavedDispositions() {
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], nullptr, &actions_[i]);
}

void SavedDispositions::put_back() const {
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &actions_[i], nullptr);
}

void arm(int fd, const termios& original, const std::string& reset_bytes) {
  pending_restore = 0;
  remove_handlers();
  saved.fd = fd;
  saved.mode = original;
  saved.reset_len = std::min(reset_bytes.size(), sizeof(saved.reset));
  std::memcpy(saved.reset, reset_bytes.data(), saved.reset_len);
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (size_t i = 0; i < kSignalCount; ++i) {
    // A signal the program was started with ignored stays ignored: taking the terminal
    // back for it would leave the program running on a terminal it no longer owns.
    sigaction(kSignals[i], nullptr, &saved.previous[i]);
    if (saved.previous[i].sa_handler == SIG_IGN && !(saved.previous[i].sa_flags & SA_SIGINFO)) continue;
    sigaction(kSignals[i], &action, nullptr);
    saved.installed[i] = true;
  }
  saved.handlers_installed = true;
  if (!saved.exit_hook_registered) {
    std::atexit(at_exit);
    saved.exit_hook_registered = true;
  }
  pending_restore = 1;
}

void disarm() {
  pending_restore = 0;
  remove_handlers();
}

void restore_now() {
  if (!pending_restore) return;
  pending_restore = 0;
  if (saved.reset_len > 0) {
    ssize_t ignored = write(saved.fd, saved.reset, saved.reset_len);
    (void)ignored;
  }
  tcsetattr(saved.fd, TCSANOW, &saved.mode);
}

}  // namespace kova::terminal_restore
