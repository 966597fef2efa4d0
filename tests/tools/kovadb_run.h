// Runs the built kovadb as a user or script would: the words after the program name
// and the standard input given, its exit code, output and error text returned.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace kova::test {

struct KovadbOutcome {
  int code = -1;
  std::string out, err;
};

// A kovadb started and not yet waited for: its error text can be watched as it runs
// (a test that lets go of a lock once kovadb says it waits, say).
class KovadbRun {
 public:
  KovadbRun(const std::vector<std::string>& words, const std::string& input) {
    const std::string in_path = io_.write("in", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> text = {KOVADB_PATH};
    text.insert(text.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& w : text) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, KOVADB_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  KovadbRun(const KovadbRun&) = delete;
  KovadbRun& operator=(const KovadbRun&) = delete;
  ~KovadbRun() { wait(); }

  std::string err_so_far() const { return TempDir::read(err_path_); }

  KovadbOutcome wait() {
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
    return {code_, TempDir::read(out_path_), TempDir::read(err_path_)};
  }

 private:
  TempDir io_;
  const std::string out_path_ = io_.file("out"), err_path_ = io_.file("err");
  pid_t pid_ = -1;
  int code_ = -1;
};

inline KovadbOutcome run_kovadb(const std::vector<std::string>& words, const std::string& input = "") {
  return KovadbRun(words, input).wait();
}

// A shell command's standard output.
inline std::string run_shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// A word quoted for the shell.
inline std::string shell_quote(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace kova::test
