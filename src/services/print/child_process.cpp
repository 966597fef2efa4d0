// Host programs started for RUN and for printer pipes.
#include "services/print/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kova::print {

namespace {

int status_of(int raw) {
  // An exit code of 3 stays 3; a child killed by SIGKILL (9) gives 137.
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return 1;
}

}  // namespace

int spawn_child(const SpawnSpec& spec, pid_t& pid) {
  if (spec.argv.empty()) return EINVAL;
  std::vector<char*> argv;
  // The pointers borrow the strings of spec.argv, which outlive the spawn call; the const_cast
  // only suits the signature of posix_spawnp.
  for (const std::string& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (spec.stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, spec.stdin_fd, 0);
  if (spec.quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // File actions run in the child in the order they were added. Descriptor 1 must already be
    // /dev/null here, or errors would go to the old standard output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  short flags = 0;
  if (spec.default_signals) {
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so without this a child started under
    // InterruptsIgnored would not react to Ctrl-C.
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    flags |= POSIX_SPAWN_SETSIGDEF;
  }
  // The child starts with no signal blocked, whatever our threads block.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  flags |= POSIX_SPAWN_SETSIGMASK;
  // The signal sets stored in attr take effect only through these flags.
  posix_spawnattr_setflags(&attr, flags);

  // The error number is the return value itself, not errno, so the cleanup calls below cannot
  // disturb it.
  int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

int wait_child(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0) {
    // A wait broken off by a signal is taken up again; any other failure, such as a pid that is
    // not our child, is reported as status 1.
    if (errno != EINTR) return 1;
  }
  return status_of(raw);
}

bool child_ended(pid_t pid, int& status) {
  int raw = 0;
  pid_t r;
  do {
    r = waitpid(pid, &raw, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // The result is 0 while the child runs and -1 on failure, and both read as not ended. Once this
  // function has returned true the child is reaped, so its pid must not be waited for again.
  if (r != pid) return false;
  status = status_of(raw);
  return true;
}

bool child_ended_within(pid_t pid, int& status, int real_ms) {
  // The child is looked at before each 1 ms pause, so real_ms = 0 still checks once and a child
  // that has already ended costs no delay.
  for (int waited = 0;; ++waited) {
    if (child_ended(pid, status)) return true;
    if (waited >= real_ms) return false;
    ::poll(nullptr, 0, 1);
  }
}

InterruptsIgnored::InterruptsIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Signal dispositions belong to the whole process. The old ones are kept for the destructor, so
  // overlapping objects must end in the reverse order of their making.
  sigaction(SIGINT, &ignore, &saved_interrupt_);
  sigaction(SIGQUIT, &ignore, &saved_quit_);
}

InterruptsIgnored::~InterruptsIgnored() {
  sigaction(SIGINT, &saved_interrupt_, nullptr);
  sigaction(SIGQUIT, &saved_quit_, nullptr);
}

}  // namespace kova::print
