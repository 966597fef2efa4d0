// A real terminal: the test program runs itself inside tmux (80 x 25) as a probe that
// draws a screen and shows the code of every key; the test types keys with tmux and
// reads the pane back. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/ncurses_terminal.h"
#include "tty/pane_fixture.h"

namespace kova {
namespace {

constexpr const char* kProbeVar = "KOVA_TTY_PROBE";

// The probe, run only inside the tmux pane.
TEST(TmuxProbe, DISABLED_ShowKeys) {
  if (!std::getenv(kProbeVar)) GTEST_SKIP();
  SystemClock clock;
  Screen screen;
  NcursesTerminal term(clock);
  term.attach(screen);
  Keyboard keys(term, clock);
  term.set_mouse_hook([&](const MouseEvent& ev) {
    screen.say(
        4, 2,
        "mouse " + std::to_string(ev.button) + " at " + std::to_string(ev.row) + "," + std::to_string(ev.col) + "   ");
  });
  screen.setcolor("W+/B");
  screen.clear();
  screen.box(0, 0, 24, 79, BoxLine::Double);
  screen.say(1, 2, "KOVA probe");
  screen.say(2, 2, std::string("\x01\x02\xb0\xb1\xdb\x1b", 6));
  screen.set_cursor(false);
  for (;;) {
    int k = keys.inkey(0);
    screen.say(3, 2, "key " + std::to_string(k) + "     ");
    if (k == key::kEsc) break;
  }
}

class TmuxSession {
 public:
  TmuxSession() : socket_("kova-screen-" + std::to_string(getpid())) {}
  ~TmuxSession() { run(tmux() + " kill-server 2>/dev/null"); }
  std::string tmux() const { return "tmux -L " + socket_; }
  std::string pane(bool colours = false) const {
    return run(tmux() + " capture-pane -p" + (colours ? " -e" : "") + " -t probe 2>/dev/null");
  }
  // Waits up to five seconds for the pane to show `text` (tmux may start slowly).
  bool shows(const std::string& text) const {
    for (int i = 0; i < 250; ++i) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void send(const std::string& keys) const { run(tmux() + " send-keys -t probe " + keys); }

 private:
  std::string socket_;
};

TEST(TmuxSmoke, DrawsGlyphsAndColoursAndDecodesTheKeysTmuxSends) {
  if (std::getenv(kProbeVar)) GTEST_SKIP();
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  std::string conf = testing::TempDir() + "kova_tmux.conf";
  std::ofstream(conf) << "set -g default-terminal tmux-256color\nset -sg escape-time 10\n";
  TmuxSession s;
  run(s.tmux() + " -f " + conf + " new-session -d -s probe -x 80 -y 25 'env " + kProbeVar + "=1 " + self +
      " --gtest_also_run_disabled_tests --gtest_filter=TmuxProbe.DISABLED_ShowKeys'");
  ASSERT_TRUE(s.shows("KOVA probe")) << s.pane();
  std::string screen = s.pane();
  EXPECT_NE(screen.find("╔══"), std::string::npos);
  EXPECT_NE(screen.find("☺☻░▒█←"), std::string::npos) << screen;
  EXPECT_NE(s.pane(true).find("44m"), std::string::npos);  // blue background

  struct Typed {
    const char* keys;
    const char* shown;
  };
  const Typed typed[] = {
      {"F1", "key 28 "},         {"F5", "key -4 "},
      {"F10", "key -9 "},        {"C-PageUp", "key 31 "},
      {"C-PageDown", "key 30 "}, {"Home", "key 1 "},
      {"End", "key 6 "},         {"Up", "key 5 "},
      {"PageDown", "key 3 "},    {"DC", "key 7 "},
      {"M-p", "key 281 "},       {"C-w", "key 23 "},
      {"BSpace", "key 8 "},      {"-l 'é'", "key 130 "},
      {"C-c", "key 3 "},         {"-l \"$(printf '\\033[<0;11;5M')\"", "mouse 1 at 4,10"},
  };
  for (const auto& t : typed) {
    s.send(t.keys);
    EXPECT_TRUE(s.shows(t.shown)) << t.keys << "\n" << s.pane();
  }
  // Esc ends the probe, and with it the session.
  s.send("Escape");
  bool ended = false;
  for (int i = 0; i < 150 && !ended; ++i) {
    ended = run(s.tmux() + " has-session -t probe 2>/dev/null && echo running").empty();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(ended) << s.pane();
}

}  // namespace
}  // namespace kova
