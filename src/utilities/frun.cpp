// FRUN: a command through the command processor with the screen saved around it, and
// EXIT TO DOS, which leaves the program from the Utilities menu.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "services/print/run_command.h"
#include "services/runtime/runtime.h"
#include "services/screen/ncurses_terminal.h"
#include "services/value/error.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "utilities/table_prompt.h"
#include "utilities/text_files.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

constexpr size_t kCommandWidth = 66;

// "COMMAND" alone asks for the command processor itself, to be left with its own exit.
// Without COMSPEC that is an interactive /bin/sh.
std::string command_for(Runtime& rt, const std::string& typed) {
  const std::optional<std::string> comspec = rt.os.env ? rt.os.env("COMSPEC") : std::nullopt;
  if (text::upper(typed) == "COMMAND" && (!comspec || comspec->empty())) return "exec /bin/sh -i";
  return typed;
}

constexpr const char* kPause = " PRESS ANY KEY TO CONTINUE ";
constexpr int kPauseSeconds = 45;

// The pause on the terminal as the command left it, before the program's screen comes
// back over the command's output: one key, up to 45 seconds, without echo.
void pause_on_host_terminal() {
  const std::string text = std::string("\r\n") + kPause;
  if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) return;
  termios saved{};
  const bool tty = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));  // Ctrl-C here is a key
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (::poll(&in, 1, kPauseSeconds * 1000) > 0) {
    char key = 0;
    if (::read(STDIN_FILENO, &key, 1) < 0) key = 0;
  }
  if (tty) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void clear_host_terminal() {
  constexpr char kClear[] = "\x1b[H\x1b[2J";
  if (::write(STDOUT_FILENO, kClear, sizeof kClear - 1) < 0) return;
}

}  // namespace

void frun(Runtime& rt) {
  ProcFrame frame(rt, "FRUN");
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(12, 1, 14, 78);
  rt.screen.box(12, 1, 14, 78);
  rt.screen.say(14, 68, "KELDWIN");
  rt.screen.set_cursor(true);
  rt.vars.declare_private("TEMP", Value::chr(std::string(kCommandWidth, ' ')));
  shell::use_colour(rt, "WHITE");
  const bool entered = read_text_field(rt, {13, 3, "RUN ", "TEMP", "", {}});
  rt.screen.set_cursor(false);
  const std::string command = shell::alltrim(rt.vars.text_of("TEMP"));
  if (!entered || command.empty()) return;
  const std::string screen = rt.screen.save();
  rt.screen.clear_rect(0, 0, 24, 79);
  rt.screen.set_pos(0, 0);
  rt.gets.clear_gets();
  shell::use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  const bool pause = text::upper(command).rfind("COMMAND", 0) != 0;
  // On a real terminal the command's output is on the terminal's own screen, which
  // the program's screen covers again once it is taken back: pause before that.
  const bool host_pause = pause && dynamic_cast<NcursesTerminal*>(&rt.os.terminal) != nullptr;
  TerminalHandover handover = handover_of(rt.os.terminal);
  if (dynamic_cast<NcursesTerminal*>(&rt.os.terminal) != nullptr) {
    // The terminal's own screen still holds what was there before (earlier commands'
    // output among it): the command starts on a clear one, as the program's is.
    handover.suspend = [&rt] {
      rt.os.terminal.suspend();
      clear_host_terminal();
    };
  }
  if (host_pause) {
    handover.resume = [&rt] {
      pause_on_host_terminal();
      rt.os.terminal.resume();
    };
  }
  run_command(command_for(rt, command), rt.os.env, handover);
  rt.screen.set_cursor(false);
  if (pause && !host_pause) {
    shell::use_colour(rt, "RBLINK");
    rt.out.qout({Value::chr(kPause)});
    rt.keys.inkey(kPauseSeconds);
  }
  rt.screen.restore(screen);
  shell::use_colour(rt, "WHITE");
}

void exit_to_dos(Runtime& rt) {
  rt.screen.set_cursor(true);
  rt.db.close_all();
  if (auto off = rt.funcs.find("M_SET_OFF")) off->body(rt.expr(), {});
  rt.screen.setcolor("W/N");
  if (const Value* first = rt.vars.find("FIRSTSCRN"); first != nullptr && first->is_text())
    rt.screen.restore(first->text());
  rt.screen.set_pos(24, 0);
  rt.out.qout({});
  rt.out.qout({});
  const std::string farewell = "EXITING " + std::string(rt.procs.current());
  rt.out.qqout({Value::chr(farewell)});
  // A real terminal takes the program's screen away as the program ends.
  throw Quit{0, farewell};
}

}  // namespace kova::utilities
