// F_EXIT: the quit question of the main menu, in a red, white and blue frame; Y ends
// the program, N or Esc puts the screen back.
#pragma once

#include <string>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shell {

// On Y: mouse driver off (the program's M_SET_OFF, when registered), FIRSTSCRN written
// back, every table closed, cursor on, colour WHITE, row 24 emptied, a new line, and
// throws Quit{0}. Otherwise returns the empty text.
std::string f_exit(Runtime& rt);

}  // namespace kova::shell
