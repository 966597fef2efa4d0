// The ncursesw backend. Output goes through ncurses (wide characters, colour pairs);
// input is read as raw bytes from the descriptor, so one decoder, tested on its own,
// handles every terminal's sequences, Esc timing and mouse reports alike.
#include "services/screen/ncurses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "services/screen/cp437.h"
#include "services/screen/terminal_restore.h"

namespace kova {

namespace {

// Only one terminal can own the process's terminal and its resize signal; the signal
// handler reaches the wake-up pipe through this static.
volatile sig_atomic_t resize_wake_fd = -1;
bool terminal_in_use = false;

void on_resize(int) {
  int fd = resize_wake_fd;
  if (fd >= 0) {
    int saved_errno = errno;
    char b = 1;
    ssize_t ignored = write(fd, &b, 1);
    (void)ignored;
    errno = saved_errno;
  }
}

// PC colour order (black, blue, green, cyan, red, magenta, brown, white) to curses.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Mouse reporting: presses and releases, every motion, in the SGR encoding.
constexpr char kMouseOn[] = "\033[?1000h\033[?1003h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1003l\033[?1000l";

enum class ColorMode { None, Eight, Sixteen };

std::string terminfo_string(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

void write_all(int fd, const char* s, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

struct NcursesTerminal::Impl {
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int wake[2] = {-1, -1};
  struct sigaction old_winch {};
  termios original{};
  ColorMode colors = ColorMode::None;
  int rows = 0, cols = 0;
};

NcursesTerminal::NcursesTerminal(Clock& clock, int in_fd, int out_fd)
    : Terminal(clock), clock_(clock), in_fd_(in_fd), out_fd_(out_fd), impl_(std::make_unique<Impl>()) {
  if (terminal_in_use) throw TerminalError("a terminal is open already");
  if (!isatty(in_fd) || tcgetattr(in_fd, &impl_->original) != 0) throw TerminalError("the input is not a terminal");
  // Wide characters need a UTF-8 locale; fall back to C.UTF-8 when the host has none.
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  if (pipe(impl_->wake) != 0) throw TerminalError("no pipe for resize events");
  for (int fd : impl_->wake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  resize_wake_fd = impl_->wake[1];
  // Our own SIGWINCH handler, installed first, so ncurses leaves resizing to us.
  struct sigaction winch {};
  winch.sa_handler = on_resize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &impl_->old_winch);

  impl_->out = fdopen(dup(out_fd), "w");
  impl_->in = fdopen(dup(in_fd), "r");
  const terminal_restore::SavedDispositions program_signals;
  impl_->screen = impl_->out && impl_->in ? newterm(nullptr, impl_->out, impl_->in) : nullptr;
  program_signals.put_back();
  if (!impl_->screen) {
    const char* term = std::getenv("TERM");
    sigaction(SIGWINCH, &impl_->old_winch, nullptr);
    resize_wake_fd = -1;
    for (int fd : impl_->wake) close(fd);
    if (impl_->out) fclose(impl_->out);
    if (impl_->in) fclose(impl_->in);
    throw TerminalError(std::string("cannot use the terminal (TERM=") + (term ? term : "") + ")");
  }
  terminal_in_use = true;
  set_term(impl_->screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are decoded from the raw bytes
  typeahead(-1);          // ncurses never looks at the input
  leaveok(stdscr, FALSE);

  if (has_colors() && start_color() == OK) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLORS >= 16 && COLOR_PAIRS >= 128) {
      impl_->colors = ColorMode::Sixteen;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg) {
          int pair = bg * 16 + (fg ^ 7);  // white on black is pair 0
          if (pair != 0)
            init_pair(static_cast<short>(pair), static_cast<short>(kCursesColor[fg & 7] + (fg & 8)), kCursesColor[bg]);
        }
    } else if (COLOR_PAIRS >= 64) {
      impl_->colors = ColorMode::Eight;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 8; ++fg) {
          int pair = bg * 8 + (fg ^ 7);
          if (pair != 0) init_pair(static_cast<short>(pair), kCursesColor[fg], kCursesColor[bg]);
        }
    }
  }

  std::string reset = terminfo_string("sgr0") + terminfo_string("cnorm") + terminfo_string("clear") +
                      terminfo_string("rmcup") + kMouseOff;
  terminal_restore::arm(in_fd_, impl_->original, reset);
  handle_resize();
}

NcursesTerminal::~NcursesTerminal() {
  if (mouse_on_) write_all(out_fd_, kMouseOff, sizeof(kMouseOff) - 1);
  curs_set(1);
  endwin();
  delscreen(impl_->screen);
  fclose(impl_->out);
  fclose(impl_->in);
  tcsetattr(in_fd_, TCSANOW, &impl_->original);
  terminal_restore::disarm();
  sigaction(SIGWINCH, &impl_->old_winch, nullptr);
  resize_wake_fd = -1;
  for (int fd : impl_->wake) close(fd);
  terminal_in_use = false;
}

void NcursesTerminal::handle_resize() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  impl_->rows = LINES;
  impl_->cols = COLS;
  too_small_ = impl_->rows < Screen::kRows || impl_->cols < Screen::kCols;
  erase();
  shown_valid_ = false;
  if (too_small_) {
    show_size_message();
    return;
  }
  if (screen_) screen_->damage_all();
  present();
}

void NcursesTerminal::take_resize() {
  char drain[64];
  bool reported = false;
  while (read(impl_->wake[0], drain, sizeof drain) > 0) reported = true;
  if (reported) handle_resize();
}

void NcursesTerminal::show_size_message() {
  // Short lines, so that the message fits even a very small window.
  const std::string lines[] = {
      "The screen is too small.",
      "Please make the window at least",
      "80 columns wide and 25 rows high",
      "(it is now " + std::to_string(impl_->cols) + " x " + std::to_string(impl_->rows) + ").",
  };
  attrset(A_NORMAL);
  int top = impl_->rows / 2 - 2;
  for (int i = 0; i < 4; ++i) {
    int len = static_cast<int>(lines[i].size());
    int col = len >= impl_->cols ? 0 : (impl_->cols - len) / 2;
    mvaddnstr(top + i, col, lines[i].c_str(), impl_->cols - col);
  }
  curs_set(0);
  refresh();
}

void NcursesTerminal::draw_cell(int row, int col, Cell c) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  const int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 7;
  switch (impl_->colors) {
    case ColorMode::Sixteen: pair = static_cast<short>(bg * 16 + (fg ^ 7)); break;
    case ColorMode::Eight:
      pair = static_cast<short>(bg * 8 + ((fg & 7) ^ 7));
      if (fg & 8) attrs |= A_BOLD;
      break;
    case ColorMode::None:
      if (bg != 0) attrs |= A_REVERSE;
      if (fg & 8) attrs |= A_BOLD;
      if (fg == 1 && bg == 0) attrs |= A_UNDERLINE;
      break;
  }
  if (c.attr & kBlinkBit) attrs |= A_BLINK;
  // A character in its own background colour (a password field is white on white) is
  // meant to be unreadable: it goes to the terminal as a blank, so that no terminal
  // without colours, copy or scroll-back shows it.
  const bool hidden = fg == bg;
  wchar_t text[2] = {static_cast<wchar_t>(hidden ? L' ' : cp437::to_unicode(c.ch)), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvadd_wch(row, col, &cc);
}

void NcursesTerminal::present() {
  if (!screen_ || suspended_) return;
  screen_->set_is_color(impl_->colors != ColorMode::None);
  if (too_small_) return;  // the screen keeps its damage for the redraw after the resize
  const int row = screen_->row(), col = screen_->col();
  const bool visible = screen_->cursor_on() && row >= 0 && row < Screen::kRows && col >= 0 && col < Screen::kCols;
  const bool cursor_same = visible == cursor_visible_ && (!visible || (row == cursor_row_ && col == cursor_col_));
  if (shown_valid_ && !screen_->damaged() && cursor_same) {
    drawn();  // nothing to send: long work asks often
    return;
  }
  Damage d = screen_->take_damage();
  for (int r = 0; r < Screen::kRows; ++r) {
    const auto& span = d.rows[static_cast<size_t>(r)];
    int first = shown_valid_ ? span.first : 0, last = shown_valid_ ? span.last : Screen::kCols;
    for (int c = first; c < last; ++c) {
      Cell now = screen_->cell(r, c);
      Cell& was = shown_[static_cast<size_t>(r * Screen::kCols + c)];
      if (shown_valid_ && was == now) continue;
      draw_cell(r, c, now);
      was = now;
    }
  }
  shown_valid_ = true;
  curs_set(visible ? 1 : 0);
  if (visible) move(row, col);
  cursor_visible_ = visible;
  cursor_row_ = row;
  cursor_col_ = col;
  refresh();
  drawn();
}

void NcursesTerminal::bell() { beep(); }

void NcursesTerminal::suspend() {
  if (suspended_) return;
  if (mouse_on_) write_all(out_fd_, kMouseOff, sizeof(kMouseOff) - 1);
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void NcursesTerminal::resume() {
  if (!suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  if (mouse_on_) write_all(out_fd_, kMouseOn, sizeof(kMouseOn) - 1);
  clearok(stdscr, TRUE);
  handle_resize();  // the size may have changed meanwhile; draws everything again
}

void NcursesTerminal::set_mouse_hook(MouseHook hook) {
  mouse_hook_ = std::move(hook);
  bool want = static_cast<bool>(mouse_hook_);
  if (want == mouse_on_) return;
  refresh();  // ncurses' own output first
  if (want) {
    write_all(out_fd_, kMouseOn, sizeof(kMouseOn) - 1);
  } else {
    write_all(out_fd_, kMouseOff, sizeof(kMouseOff) - 1);
  }
  mouse_on_ = want;
}

void NcursesTerminal::read_input(int64_t now) {
  unsigned char buf[256];
  ssize_t n = read(in_fd_, buf, sizeof buf);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    throw InputEnded{"the terminal cannot be read"};
  }
  if (n == 0) throw InputEnded{"the terminal was closed"};
  std::vector<InputEvent> out;
  for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i], now, out);
  events_.insert(events_.end(), out.begin(), out.end());
}

void NcursesTerminal::discard_typed() {
  // A flood that never stops (a paste of megabytes) must not hold the program here:
  // past this many reads only a sequence begun is seen to its end.
  constexpr int kMostReads = 4096;
  int reads = 0;
  while (!suspended_) {
    // Nothing begun: only what is there already. A sequence begun: its rest too, which
    // follows within the escape gap; a tail left unread would come later as keys.
    const bool begun = decoder_.pending();
    const int64_t wait = begun ? std::max<int64_t>(0, decoder_.deadline_ms() - clock_.ticks_ms()) : 0;
    pollfd typed{in_fd_, POLLIN, 0};
    const int ready = ::poll(&typed, reads < kMostReads ? 1 : 0, static_cast<int>(wait));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw InputEnded{"the terminal cannot be polled"};
    }
    if (ready > 0) {
      ++reads;
      read_input(clock_.ticks_ms());
      continue;
    }
    if (!begun) break;
    // The whole gap passed in poll() (even with a clock that did not move): what was
    // begun was a lone Esc or a sequence cut short.
    std::vector<InputEvent> out;
    decoder_.idle(std::max(clock_.ticks_ms(), decoder_.deadline_ms()), out);
    events_.insert(events_.end(), out.begin(), out.end());
  }
  for (const InputEvent& e : events_)
    if (e.kind == InputEvent::Kind::Mouse && mouse_hook_) mouse_hook_(e.mouse);
  events_.clear();
}

std::optional<int> NcursesTerminal::poll_key(int64_t timeout_ms) {
  // A window that shrank since the last look hides the screen before any key acts on it.
  take_resize();
  present();
  const int64_t deadline = timeout_ms < 0 ? 0 : clock_.ticks_ms() + timeout_ms;
  // The input is looked at at least once, so that a look without waiting (a report's
  // Esc check) sees what was typed.
  bool looked = false;
  for (;;) {
    // While the terminal is too small nothing is handed out: the screen the keys
    // would act on is hidden. They wait, decoded or not, until it fits again.
    while (!too_small_ && !events_.empty()) {
      InputEvent e = events_.front();
      events_.pop_front();
      if (e.kind == InputEvent::Kind::Key) return e.key;
      if (mouse_hook_) mouse_hook_(e.mouse);
      return std::nullopt;
    }
    int64_t now = clock_.ticks_ms();
    if (looked && timeout_ms >= 0 && now >= deadline && !decoder_.pending()) return std::nullopt;
    const int64_t remaining = timeout_ms < 0 ? -1 : std::max<int64_t>(0, deadline - now);
    int64_t wait = remaining;
    if (decoder_.pending()) {
      // A sequence begun is finished or its gap waited out, even when the time is up.
      int64_t gap = std::max<int64_t>(0, decoder_.deadline_ms() - now);
      wait = wait <= 0 ? gap : std::min(wait, gap);
    }
    pollfd fds[2] = {{impl_->wake[0], POLLIN, 0}, {in_fd_, POLLIN, 0}};
    // While the terminal is too small only a resize is awaited: keys wait in the input.
    int nfds = too_small_ ? 1 : 2;
    int ready = ::poll(fds, static_cast<nfds_t>(nfds), static_cast<int>(std::min<int64_t>(wait, 1 << 30)));
    looked = true;
    if (ready < 0 && errno != EINTR) throw InputEnded{"the terminal cannot be polled"};
    if (ready > 0 && (fds[0].revents & POLLIN)) take_resize();
    now = clock_.ticks_ms();
    // A resize handled just now may have hidden the screen: keys typed since stay unread.
    if (ready > 0 && !too_small_ && nfds == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) read_input(now);
    std::vector<InputEvent> out;
    decoder_.idle(now, out);
    events_.insert(events_.end(), out.begin(), out.end());
    // The whole time passed in poll(): done, even with a clock that did not move.
    if (ready == 0 && wait == remaining && remaining >= 0 && (events_.empty() || too_small_) && !decoder_.pending())
      return std::nullopt;
  }
}

}  // namespace kova
