// What the real-terminal tests share: running a shell command for its output, quoting
// a word for the shell, bounded polling, the exit code a pane shows, and cutting a
// captured pane row into cells.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace kova {

inline std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Polls `ready` every 20 ms for at most `seconds`.
inline bool within(double seconds, const std::function<bool()>& ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The exit code that a pane's start script shows on its closing line "EXIT=n", waited
// for at most `seconds`; -1 when no such line comes.
inline int shown_exit_code(const std::function<std::string()>& pane, double seconds) {
  std::smatch m;
  const std::regex exit_line("EXIT=(\\d+)");
  std::string text;
  if (!within(seconds, [&] {
        text = pane();
        return std::regex_search(text, m, exit_line);
      }))
    return -1;
  return std::stoi(m[1]);
}

// The cells of a captured row: one UTF-8 sequence per screen column.
inline std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    const unsigned char lead = static_cast<unsigned char>(row[i]);
    const size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(row.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace kova
