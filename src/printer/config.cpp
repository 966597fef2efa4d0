/*
 * Shows the configuration menu in a box at the left of the screen and passes each choice to
 * pconfig, until the menu returns 0. The screen under the box is saved before drawing and restored
 * on leaving, and the latest choice is kept in the public variable OPT1.
 */
#include "printer/config.h"

#include <string>

#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/settings.h"

namespace kova::printer {

namespace {

// 26 characters, spanning columns 0 to 25 so that the end pieces replace the box's side lines.
std::string separator_line() { return "\xC7" + std::string(24, '\xC4') + "\xB6"; }

// ARRCON as PUBLIC filled it, or its texts when it holds none.
ArrayPtr menu_items(Runtime& rt) {
  const Value* arrcon = rt.vars.find("ARRCON");
  if (arrcon != nullptr && arrcon->is_array()) return arrcon->array_ptr();
  auto items = std::make_shared<Array>();
  for (std::string_view t : shell::arrcon_texts()) items->push_back(Value::chr(std::string(t)));
  return items;
}

}  // namespace

void config(Runtime& rt) {
  ProcFrame frame(rt, "CONFIG");
  shell::restore_settings(rt, rt.vars.text_of("D_DBLOC") + "KOVALOG.cfg");
  Screen& s = rt.screen;
  shell::use_colour(rt, "RED");
  s.say(0, 43, "CONFIG");
  const std::string saved = s.save(1, 0, 24, 25);
  shell::use_colour(rt, "BLUE");
  s.clear_rect(1, 0, 24, 25);
  s.box(1, 0, 24, 25, BoxLine::Double);
  s.say(3, 0, separator_line());
  s.say(22, 0, separator_line());
  shell::use_colour(rt, "INVERSE2");
  s.say(2, 1, "     CONFIGURATION      ");
  shell::use_colour(rt, "INVERSE1");
  s.say(23, 1, "     Select Option      ");

  rt.vars.declare_public("OPT1");
  int option = 1;
  for (;;) {
    shell::use_colour(rt, "WHITE");
    AchoiceArgs args;
    args.top = 4;
    args.left = 2;
    args.bottom = 21;
    args.right = 23;
    // Looked up again on each pass, so a change made to ARRCON in between shows in the menu.
    args.items = menu_items(rt);
    // The previous choice is where the bar starts on the next pass.
    args.selectable = Value::logic(true);
    args.initial_item = option;
    option = rt.achoice(args);
    // Stored before the exit test, so OPT1 holds 0 after leaving.
    rt.vars.set("OPT1", Value::num(option));
    if (option == 0) break;
    pconfig(rt, option);
  }

  shell::use_colour(rt, "WHITE");
  // Row 0 is outside the saved rectangle, so the word CONFIG is blanked by hand.
  s.say(0, 43, std::string(6, ' '));
  s.restore(1, 0, 24, 25, saved);
}

}  // namespace kova::printer
