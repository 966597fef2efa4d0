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

inline KovadbOutcome run_kovadb(const std::vector<std::string>& words, const std::string& input = "") {
  TempDir io;
  const std::string in_path = io.write("in", input), out_path = io.file("out"), err_path = io.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> text = {KOVADB_PATH};
  text.insert(text.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& w : text) argv.push_back(w.data());
  argv.push_back(nullptr);
  KovadbOutcome r;
  pid_t pid = 0;
  if (posix_spawn(&pid, KOVADB_PATH, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = TempDir::read(out_path);
  r.err = TempDir::read(err_path);
  return r;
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
