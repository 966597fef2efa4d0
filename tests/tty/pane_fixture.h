// What the real-terminal tests share: running a shell command for its output, quoting
// a word for the shell, bounded polling, the exit code a pane shows, cutting a
// captured pane row into cells, and the tmux driver (a server of the test's own, a
// program started in a data directory, keys in and the screen out).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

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
// for at most `seconds`; -1 when no such line comes. A plain search, not <regex>: every
// terminal test includes this, and std::regex costs seconds of compile time in each.
inline int shown_exit_code(const std::function<std::string()>& pane, double seconds) {
  int code = -1;
  within(seconds, [&] {
    const std::string text = pane();
    for (size_t at = text.find("EXIT="); at != std::string::npos; at = text.find("EXIT=", at + 1)) {
      const size_t digits = at + 5;
      if (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        code = std::stoi(text.substr(digits));
        return true;
      }
    }
    return false;
  });
  return code;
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

// The screen columns [c, c + len) of a captured row.
inline std::string columns(const std::string& row, size_t c, size_t len) {
  const std::vector<std::string> all = cells(row);
  std::string out;
  for (size_t i = c; i < c + len && i < all.size(); ++i) out += all[i];
  return out;
}

// The start script most panes run their program from ($1 is the program): the exit
// code on a closing line "EXIT=n", then the pane held open for reading.
inline constexpr const char* kExitScript =
    "\"$1\"\n"
    "echo \"EXIT=$?\"\n"
    "exec sleep 120\n";

// The bound of a wait for the screen. Every wait ends as soon as the screen shows
// what it waits for, so the bound only ends a test whose screen never does; it is
// generous, for a machine that runs many tests at once.
inline constexpr double kScreenWait = 20;

// A tmux server of the test's own. Its socket is named after a tag, the process, a
// random number and the test: no two tests, of this checkout or another, share one,
// nor does a test meet a server that a killed run left behind under a process number
// used again.
class Tmux {
 public:
  explicit Tmux(const std::string& tag) : tmux_("tmux -L " + socket_name(tag)) {}
  ~Tmux() { run(tmux_ + " kill-server 2>/dev/null"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // The tmux command on this server's socket.
  const std::string& tmux() const { return tmux_; }

  // A new session of 80 x 25 in the data directory `dir`, which gets the tmux
  // settings and the start script: `script` runs under sh with `program` as $1, and
  // with TERM set to `term`.
  void start(const test::TempDir& dir, const std::string& session, const std::string& program,
             const std::string& script = kExitScript, const std::string& term = "tmux-256color") const {
    const std::string conf = dir.write("tmux.conf", "set -g default-terminal tmux-256color\nset -sg escape-time 10\n");
    const std::string start = dir.write("start.sh", script);
    const std::string command = "env TERM=" + term + " sh " + quoted(start) + " " + quoted(program);
    run(tmux_ + " -f " + conf + " new-session -d -s " + session + " -x 80 -y 25 -c " + quoted(dir.path()) + " " +
        quoted(command));
  }

  // The same keys to two sessions in one tmux command, so they arrive together.
  void send_both(const std::string& a, const std::string& b, const std::string& keys) const {
    run(tmux_ + " send-keys -t " + a + " " + keys + " \\; send-keys -t " + b + " " + keys);
  }

 private:
  static std::string socket_name(const std::string& tag) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "kova-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}()) +
                       "-" + (test ? test->name() : "");
    for (char& c : name)
      if (!isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    return name.substr(0, 80);  // a socket's path has room for about a hundred bytes
  }

  std::string tmux_;
};

// One session's pane: keys in, the screen out, and the waits for what it shows.
class Pane {
 public:
  Pane(const Tmux& server, std::string session) : tmux_(server.tmux()), session_(std::move(session)) {}

  const std::string& session() const { return session_; }
  // The screen as text, with the colour sequences when `colours`.
  std::string pane(bool colours = false) const {
    return run(tmux_ + " capture-pane -p" + (colours ? " -e" : "") + " -t " + session_ + " 2>/dev/null");
  }
  // The 25 rows of the screen.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    std::istringstream in(pane());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    out.resize(25);
    return out;
  }
  std::string row(int r) const { return rows()[static_cast<size_t>(r)]; }
  // The text of `len` screen columns of row r from column c.
  std::string text_at(int r, int c, size_t len) const { return columns(row(r), static_cast<size_t>(c), len); }
  // Waits until the screen shows `text` anywhere.
  bool shows(const std::string& text, double seconds = kScreenWait) const {
    return within(seconds, [&] { return pane().find(text) != std::string::npos; });
  }
  // Waits until row r holds `text` from column c.
  bool shows_at(int r, int c, const std::string& text, double seconds = kScreenWait) const {
    return within(seconds, [&] { return text_at(r, c, cells(text).size()) == text; });
  }
  void send(const std::string& keys) const { run(tmux_ + " send-keys -t " + session_ + " " + keys); }
  // "row,col\n" of the cursor.
  std::string cursor() const { return run(tmux_ + " display -p -t " + session_ + " '#{cursor_y},#{cursor_x}'"); }
  // Waits for the start script's closing line; the exit code it shows, -1 if none.
  int exit_code(double seconds = kScreenWait) const {
    return shown_exit_code([this] { return pane(); }, seconds);
  }

 private:
  std::string tmux_;
  std::string session_;
};

// One program in a tmux server of its own: the server and its one session.
class ProgramPane : public Tmux, public Pane {
 public:
  explicit ProgramPane(const std::string& tag, const std::string& session = "kova") : Tmux(tag), Pane(*this, session) {}

  void start(const test::TempDir& dir, const std::string& program, const std::string& script = kExitScript,
             const std::string& term = "tmux-256color") const {
    Tmux::start(dir, session(), program, script, term);
  }
};

}  // namespace kova
