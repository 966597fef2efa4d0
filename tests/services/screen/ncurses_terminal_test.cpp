// The ncursesw backend on a pseudo-terminal: glyphs instead of control bytes, keys
// decoded from raw bytes, mouse reports to the hook, the size check, the terminal put
// back at the end and after a fatal signal, and the input ended when the terminal goes.
#include "services/screen/ncurses_terminal.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "services/keys/key_codes.h"

namespace kova {
namespace {

// A pseudo-terminal whose output a thread collects, so ncurses never blocks on it.
class Pty {
 public:
  Pty(int rows = 25, int cols = 80) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
  }
  ~Pty() {
    stop_reader();
    close(master_);
    close(slave_);
  }
  void start_reader() {
    reader_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mu_);
        output_.append(buf, static_cast<size_t>(n));
      }
    });
  }
  void stop_reader() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }
  void type(const std::string& bytes) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    ASSERT_EQ(n, static_cast<ssize_t>(bytes.size()));
  }
  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // Waits (up to a second) until the output holds `what`.
  bool saw(const std::string& what) {
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (output_.find(what) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string output() {
    std::lock_guard<std::mutex> lock(mu_);
    return output_;
  }
  int master() const { return master_; }
  int slave() const { return slave_; }

 private:
  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::string output_;
};

struct NcursesTerminalTest : ::testing::Test {
  void SetUp() override { setenv("TERM", "xterm-256color", 1); }
  SystemClock clock;
};

TEST_F(NcursesTerminalTest, ShowsEveryByteAsItsGlyphAndNeverAsAControl) {
  Pty pty;
  pty.start_reader();
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  Screen screen;
  term.attach(screen);
  screen.say(2, 0, std::string("\x01\x1b[31m\x07\x0d\xc4", 9));
  term.present();
  EXPECT_TRUE(pty.saw("\u263A\u2190[31m\u2022\u266A\u2500"));
  EXPECT_EQ(pty.output().find('\x01'), std::string::npos);
  EXPECT_EQ(pty.output().find('\x07'), std::string::npos);
}

TEST_F(NcursesTerminalTest, DrawsSixteenColoursAndBlinking) {
  Pty pty;
  pty.start_reader();
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  Screen screen;
  term.attach(screen);
  screen.setcolor("W+*/B");
  screen.say(0, 0, "X");
  term.present();
  // xterm-256color: blink, bright white foreground (colour 15), blue background.
  // ncurses writes blink as part of a combined SGR ("\x1b[0;5m").
  EXPECT_TRUE(pty.saw("5m\x1b[97m\x1b[44mX"));
}

TEST_F(NcursesTerminalTest, HidesAndShowsTheCursorWhereTheScreenHasIt) {
  Pty pty;
  pty.start_reader();
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  Screen screen;
  term.attach(screen);
  screen.set_cursor(false);
  term.present();
  EXPECT_TRUE(pty.saw("\x1b[?25l"));
  screen.set_cursor(true);
  screen.say(9, 19, "ab");
  screen.set_pos(3, 40);
  term.present();
  EXPECT_TRUE(pty.saw("\x1b[?25h"));
  EXPECT_TRUE(pty.saw("\x1b[4;41H"));  // counted from 1
}

TEST_F(NcursesTerminalTest, DecodesRawBytesIntoKeyCodes) {
  Pty pty;
  pty.start_reader();
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  pty.type("\x1b[5;5~a\xc3\xa9\x1bOP");
  EXPECT_EQ(term.poll_key(1000), key::kCtrlPgUp);
  EXPECT_EQ(term.poll_key(1000), 'a');
  EXPECT_EQ(term.poll_key(1000), 130);
  EXPECT_EQ(term.poll_key(1000), key::kF1);
  pty.type("\x1b");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(term.poll_key(1000), key::kEsc);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(KeyDecoder::kEscapeGapMs));
  EXPECT_EQ(term.poll_key(30), std::nullopt);
}

// A look without waiting (INKEY() with no time, as a report's Esc check makes once per
// record) reads what was typed: a key, and a lone Esc once its gap has passed.
TEST_F(NcursesTerminalTest, ALookWithoutWaitingReadsWhatWasTyped) {
  Pty pty;
  pty.start_reader();
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  auto typed = [&](const std::string& bytes) {
    pty.type(bytes);
    pollfd in{pty.slave(), POLLIN, 0};
    ASSERT_EQ(::poll(&in, 1, 1000), 1);
  };
  EXPECT_EQ(term.poll_key(0), std::nullopt);
  typed("x");
  EXPECT_EQ(term.poll_key(0), 'x');
  EXPECT_EQ(term.poll_key(0), std::nullopt);
  typed("\x1b");
  std::optional<int> seen;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!seen && std::chrono::steady_clock::now() < until) seen = term.poll_key(0);
  EXPECT_EQ(seen, key::kEsc);
}

TEST_F(NcursesTerminalTest, ReportsMouseEventsToTheHook) {
  Pty pty;
  pty.start_reader();
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  std::vector<MouseEvent> seen;
  term.set_mouse_hook([&](const MouseEvent& ev) { seen.push_back(ev); });
  EXPECT_TRUE(pty.saw("\x1b[?1003h"));
  pty.type("\x1b[<2;20;3M");
  EXPECT_EQ(term.poll_key(1000), std::nullopt);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].button, 3);
  EXPECT_EQ(seen[0].row, 2);
  EXPECT_EQ(seen[0].col, 19);
  term.set_mouse_hook({});
  EXPECT_TRUE(pty.saw("\x1b[?1003l"));
}

TEST_F(NcursesTerminalTest, AsksForAtLeast80By25AndWaitsForTheResize) {
  Pty pty(20, 60);
  pty.start_reader();
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  EXPECT_TRUE(term.too_small());
  EXPECT_TRUE(pty.saw("80 columns wide and 25 rows high"));
  EXPECT_TRUE(pty.saw("(it is now 60 x 20)"));
  pty.type("k");
  EXPECT_EQ(term.poll_key(50), std::nullopt);  // keys wait until the screen fits
  pty.resize(25, 80);
  raise(SIGWINCH);
  EXPECT_EQ(term.poll_key(1000), 'k');
  EXPECT_FALSE(term.too_small());
}

TEST_F(NcursesTerminalTest, KeysTypedAsTheWindowShrinksWaitUntilItFitsAgain) {
  Pty pty;
  pty.start_reader();
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  pty.type("ab");
  EXPECT_EQ(term.poll_key(1000), 'a');  // "b" is read and decoded with it
  pty.resize(20, 60);
  pty.type("k");
  raise(SIGWINCH);
  pollfd typed{pty.slave(), POLLIN, 0};
  ASSERT_EQ(::poll(&typed, 1, 1000), 1);  // the resize and "k" are both waiting
  EXPECT_EQ(term.poll_key(50), std::nullopt);
  EXPECT_TRUE(term.too_small());
  EXPECT_TRUE(pty.saw("(it is now 60 x 20)"));
  EXPECT_EQ(term.poll_key(50), std::nullopt);
  pty.resize(25, 80);
  raise(SIGWINCH);
  EXPECT_EQ(term.poll_key(1000), 'b');
  EXPECT_EQ(term.poll_key(1000), 'k');
  EXPECT_FALSE(term.too_small());
}

TEST_F(NcursesTerminalTest, PutsTheTerminalBackAtTheEnd) {
  Pty pty;
  pty.start_reader();
  termios before{};
  tcgetattr(pty.slave(), &before);
  {
    NcursesTerminal term(clock, pty.slave(), pty.slave());
    termios raw_mode{};
    tcgetattr(pty.slave(), &raw_mode);
    EXPECT_EQ(raw_mode.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_THROW(NcursesTerminal(clock, pty.slave(), pty.slave()), TerminalError);
  }
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST_F(NcursesTerminalTest, SuspendGivesTheNormalModeBackAndResumeRedraws) {
  Pty pty;
  pty.start_reader();
  termios before{};
  tcgetattr(pty.slave(), &before);
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  Screen screen;
  term.attach(screen);
  screen.say(5, 5, "kept");
  term.present();
  ASSERT_TRUE(pty.saw("kept"));
  term.suspend();
  termios during{};
  tcgetattr(pty.slave(), &during);
  EXPECT_EQ(during.c_lflag, before.c_lflag);
  size_t seen_before = pty.output().size();
  term.resume();
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), 0u);
  for (int i = 0; i < 100 && pty.output().find("kept", seen_before) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(pty.output().find("kept", seen_before), std::string::npos);  // drawn again
}

// Waits (up to a second) until the terminal's input holds `bytes` unread bytes, so that
// what was typed is there before the program looks.
bool unread_is(const Pty& pty, int bytes) {
  for (int i = 0; i < 1000; ++i) {
    int n = -1;
    if (ioctl(pty.slave(), FIONREAD, &n) == 0 && n == bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Dropping what was typed ahead: keys decoded already and those still in the terminal
// go, whole sequences with them, also one whose rest arrives while it is dropped and
// one cut short; a mouse report among them reaches the hook; a resize signalled
// meanwhile is handled by the next poll.
TEST_F(NcursesTerminalTest, DiscardTypedDropsWhatWaitsAndKeepsMouseReportsAndResizes) {
  Pty pty;
  pty.start_reader();
  NcursesTerminal term(clock, pty.slave(), pty.slave());
  std::vector<MouseEvent> heard;
  term.set_mouse_hook([&](const MouseEvent& ev) { heard.push_back(ev); });
  pty.type("ab\x1b[5;5~");
  EXPECT_EQ(term.poll_key(1000), 'a');                    // the rest is read and decoded with it
  const std::string unread = "\x1b[<0;20;3Mc\x1bOP\x1b";  // a click, keys, a lone Esc
  pty.type(unread);
  ASSERT_TRUE(unread_is(pty, static_cast<int>(unread.size())));
  term.discard_typed();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (MouseEvent{MouseEvent::Kind::Press, 1, 2, 19}));
  pty.type("z");
  EXPECT_EQ(term.poll_key(1000), 'z');

  pty.type("\x1b[5;5");
  ASSERT_TRUE(unread_is(pty, 5));
  std::thread rest([&] {
    if (unread_is(pty, 0)) pty.type("~");  // the head was read: the rest follows at once
  });
  term.discard_typed();
  rest.join();
  pty.type("\x1b[<0;20;3");  // a report cut short
  ASSERT_TRUE(unread_is(pty, 9));
  term.discard_typed();
  pty.type("y");
  EXPECT_EQ(term.poll_key(1000), 'y');
  EXPECT_EQ(heard.size(), 1u);

  pty.resize(20, 60);
  raise(SIGWINCH);
  term.discard_typed();
  EXPECT_EQ(term.poll_key(50), std::nullopt);
  EXPECT_TRUE(term.too_small());
}

TEST_F(NcursesTerminalTest, TimedPollsEndEvenWithAClockThatDoesNotMove) {
  Pty pty;
  pty.start_reader();
  VirtualClock still{LocalTime{2026, 1, 1, 0, 0, 0, 0}};
  NcursesTerminal term(still, pty.slave(), pty.slave());
  EXPECT_EQ(term.poll_key(20), std::nullopt);
}

TEST_F(NcursesTerminalTest, PutsTheTerminalBackWhenASignalEndsTheProgram) {
  for (int sig : {SIGTERM, SIGSEGV, SIGABRT, SIGINT, SIGHUP}) {
    Pty pty;
    termios before{};
    tcgetattr(pty.slave(), &before);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(sig, SIG_DFL);  // no sanitizer report behind our handler: plain death
      SystemClock c;
      NcursesTerminal term(c, pty.slave(), pty.slave());
      raise(sig);
      _exit(0);  // not reached
    }
    pty.start_reader();
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ", wait status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(pty.saw("\x1b[?1003l")) << sig;  // the reset bytes were written
    termios after{};
    tcgetattr(pty.slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << sig;
  }
}

// A signal the program was started with ignored (a supervisor's SIGTERM, nohup's
// SIGHUP) stays ignored: it neither ends the program nor takes the terminal from it.
TEST_F(NcursesTerminalTest, AnIgnoredSignalLeavesTheProgramItsTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    Pty pty;
    pty.start_reader();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(sig, SIG_IGN);
      SystemClock c;
      NcursesTerminal term(c, pty.slave(), pty.slave());
      raise(sig);
      termios mode{};
      tcgetattr(pty.slave(), &mode);
      _exit((mode.c_lflag & (ICANON | ECHO)) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << ", wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << sig << " gave the terminal back while the program runs";
  }
}

TEST_F(NcursesTerminalTest, PutsTheTerminalBackWhenTheProgramExitsWithoutUnwinding) {
  Pty pty;
  termios before{};
  tcgetattr(pty.slave(), &before);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SystemClock c;
    // Built in static storage and never destroyed (and no leak for the sanitizer).
    alignas(NcursesTerminal) static unsigned char storage[sizeof(NcursesTerminal)];
    new (storage) NcursesTerminal(c, pty.slave(), pty.slave());
    std::exit(3);
  }
  pty.start_reader();
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(pty.saw("\x1b[?1003l"));
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// A station whose terminal goes away (its pane killed: the other side of the terminal
// closes) must end its input, not spin on the dead terminal or wait forever. The
// child ignores SIGHUP, so only the input can end it.
TEST_F(NcursesTerminalTest, EndsTheInputWhenTheTerminalGoesAway) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(master);
    signal(SIGHUP, SIG_IGN);
    SystemClock c;
    NcursesTerminal term(c, slave, slave);
    if (write(ready[1], "r", 1) != 1) _exit(5);
    try {
      term.poll_key(-1);
    } catch (const InputEnded&) {
      _exit(0);
    }
    _exit(1);
  }
  close(ready[1]);
  close(slave);
  // The output is drained until the child has its terminal, then the other side closes.
  char byte = 0;
  for (bool done = false; !done;) {
    pollfd p[2] = {{ready[0], POLLIN, 0}, {master, POLLIN, 0}};
    ASSERT_GT(::poll(p, 2, 5000), 0) << "the child never got its terminal";
    char buf[4096];
    if (p[1].revents & POLLIN) (void)!read(master, buf, sizeof buf);
    if (p[0].revents & (POLLIN | POLLHUP)) done = true;
  }
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child never got its terminal";
  close(ready[0]);
  close(master);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 500 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the input did not end within 5 seconds";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the input ended without InputEnded";
}

TEST_F(NcursesTerminalTest, RefusesAnInputThatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_THROW(NcursesTerminal(clock, fds[0], fds[1]), TerminalError);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace kova
