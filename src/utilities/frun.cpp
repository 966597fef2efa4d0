// FRUN: a command through the command processor with the screen saved around it, and
// EXIT TO DOS, which leaves the program from the Utilities menu.
#include <string>

#include "services/runtime/runtime.h"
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

}  // namespace

void frun(Runtime& rt) {
  ProcFrame frame(rt, "FRUN");
  use_colour(rt, "BLUE");
  rt.screen.clear_rect(12, 1, 14, 78);
  rt.screen.box(12, 1, 14, 78);
  rt.screen.say(14, 68, "KELDWIN");
  rt.screen.set_cursor(true);
  rt.vars.declare_private("TEMP", Value::chr(std::string(kCommandWidth, ' ')));
  use_colour(rt, "WHITE");
  const bool entered = read_text_field(rt, {13, 3, "RUN ", "TEMP", "", {}});
  rt.screen.set_cursor(false);
  const std::string command = shell::alltrim(rt.vars.text_of("TEMP"));
  if (!entered || command.empty()) return;
  const std::string screen = rt.screen.save();
  rt.screen.clear_rect(0, 0, 24, 79);
  rt.screen.set_pos(0, 0);
  rt.gets.clear_gets();
  use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  rt.run(command_for(rt, command));
  rt.screen.set_cursor(false);
  if (text::upper(command).rfind("COMMAND", 0) != 0) {
    use_colour(rt, "RBLINK");
    rt.out.qout({Value::chr(" PRESS ANY KEY TO CONTINUE ")});
    rt.keys.inkey(45);
  }
  rt.screen.restore(screen);
  use_colour(rt, "WHITE");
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
  rt.out.qqout({Value::chr("EXITING " + std::string(rt.procs.current()))});
  throw Quit{0};
}

}  // namespace kova::utilities
