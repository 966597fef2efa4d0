// Child processes for the tests that need another station or one that dies: a body
// run in a fork under an alarm, its exit code read back, and the switch of the long
// runs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "services/value/error.h"

namespace kova::test {

// KOVA_SOAK=1 asks for the long variants (`make soak`).
inline bool soak() {
  const char* v = std::getenv("KOVA_SOAK");
  return v != nullptr && v[0] != '\0' && v[0] != '0';
}

// Runs `body` in a child process; its return value is the exit code. A child that
// meets a RuntimeError exits with 90, any other exception 91; one that runs past
// `seconds` is killed by its alarm. Fork only while this process has no table open:
// a child would share its open file descriptions and with them its locks.
inline pid_t fork_child(const std::function<int()>& body, unsigned seconds = 300) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  alarm(seconds);
  int code = 91;
  try {
    code = body();
  } catch (const RuntimeError& e) {
    // What stopped the child, for the failure message of the test that started it.
    std::fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), e.what());
    code = 90;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), e.what());
  } catch (...) {}
  _exit(code);
}

// The exit code of a child, -1 when a signal ended it, -2 when it cannot be waited for.
inline int wait_child(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kova::test
