/*
 * Asks the quit question in three nested boxes, then either puts the covered screen back or shuts
 * down. The area is saved before the first box is drawn, so the copy holds what was there before.
 * Shutdown ends in a thrown Quit, which kovalog catches for its exit code.
 */
#include "shell/f_exit.h"

#include "services/forms/menu.h"
#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "shell/colorset.h"

namespace kova::shell {

namespace {

void mouse_off(Runtime& rt) {
  if (auto def = rt.funcs.find("M_SET_OFF")) def->body(rt.expr(), {});
}

[[noreturn]] void leave(Runtime& rt) {
  mouse_off(rt);
  if (const Value* first = rt.vars.find("FIRSTSCRN"); first != nullptr && first->is_text())
    rt.screen.restore(first->text());
  rt.db.close_all();
  rt.screen.set_cursor(true);
  use_colour(rt, "WHITE");
  rt.screen.say(24, 0, "");
  rt.out.qout({});
  throw Quit{0};
}

}  // namespace

std::string f_exit(Runtime& rt) {
  ProcFrame frame(rt, "F_EXIT");
  Screen& s = rt.screen;
  use_colour(rt, "RED");
  const std::string saved = s.save(7, 32, 13, 48);
  s.box(7, 32, 13, 48, BoxLine::Double);
  use_colour(rt, "WHITE");
  s.box(8, 33, 12, 47, BoxLine::Double);
  use_colour(rt, "BLUE");
  s.clear_rect(9, 34, 11, 46);
  s.box(9, 34, 11, 46, BoxLine::Double);

  use_colour(rt, "WHITE");
  s.set_cursor(true);
  s.say(10, 35, "QUIT? (Y/N)");
  use_colour(rt, "RBLINK");
  // The text starts at column 35, so its question mark is at 39 and is repainted alone.
  s.say(10, 39, "?");
  use_colour(rt, "WHITE");

  Menu menu;
  menu.prompt(s, 10, 42, "Y");
  menu.prompt(s, 10, 44, "N");
  const int choice = menu_to(s, rt.keys, menu, rt.menu_settings, 2, "F_EXIT", "");
  // leave throws, so the restore below runs only for N or no choice.
  if (choice == 1) leave(rt);
  s.restore(7, 32, 13, 48, saved);
  return "";
}

}  // namespace kova::shell
