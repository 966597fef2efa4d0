// Host programs started for RUN and for printer pipes: posix_spawn with chosen
// standard streams, and waiting for their end without losing a signal-interrupted wait.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace kova::print {

struct SpawnSpec {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH when it has no '/'
  int stdin_fd = -1;              // the child's standard input; -1 keeps ours
  bool quiet = false;             // standard output and error to /dev/null
  // Keyboard interrupts reach the child with their default effect even while we
  // ignore them.
  bool default_signals = true;
};

// Starts the program. Returns 0 and sets pid, or the errno of a program that cannot
// start (missing, not executable).
int spawn_child(const SpawnSpec& spec, pid_t& pid);

// Waits for the child and returns its status as a shell reports it: the exit code, or
// 128 + the signal that ended it.
int wait_child(pid_t pid);

// Without waiting: true and the status when the child has ended.
bool child_ended(pid_t pid, int& status);

// Waits up to `real_ms` of real time for the child to end. A host process runs in real
// time whatever clock the program keeps, so this pause is real even under a test clock.
bool child_ended_within(pid_t pid, int& status, int real_ms);

// Ignores the keyboard's interrupt and quit signals for as long as it lives, as a
// shell does while a command it started runs in the foreground, so that Ctrl-C stops
// the command and not the program waiting for it.
class InterruptsIgnored {
 public:
  InterruptsIgnored();
  ~InterruptsIgnored();
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction saved_interrupt_ {
  }, saved_quit_{};
};

}  // namespace kova::print
