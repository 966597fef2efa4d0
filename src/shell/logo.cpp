#include "shell/logo.h"

#include <string>
#include <vector>

#include "services/runtime/runtime.h"
#include "shell/artwork.h"

namespace kova::shell {

namespace {

// CLEAR TYPEAHEAD: the type-ahead, the mouse driver's buffer and the keys typed.
void empty_keyboard(Runtime& rt) { rt.keys.keyboard(""); }

// Each line enters at the bottom of the box and pushes the others up.
void scroll_in(Runtime& rt, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    rt.screen.scroll(5, 2, 20, 78, 1);
    rt.screen.say(20, 2, line);
    empty_keyboard(rt);
  }
}

}  // namespace

void logo(Runtime& rt) {
  rt.screen.set_cursor(false);
  rt.screen.setcolor("W+/N");
  rt.screen.clear();

  rt.screen.setcolor("B+/B,B+/W");
  rt.screen.clear_rect(4, 1, 21, 79);
  rt.screen.box(4, 1, 21, 79, BoxLine::Double);
  rt.screen.setcolor("W+/B,B+/W");
  scroll_in(rt, artwork::logo_first_page());
  rt.keys.inkey(1);

  rt.screen.setcolor("W+/B,B+/W");
  scroll_in(rt, artwork::logo_maker_page());
  rt.screen.setcolor("R+*/N");
  rt.screen.say(11, 58, std::string(1, '\xFE'));
  rt.keys.inkey(1);

  rt.screen.setcolor("W/N");
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.set_cursor(true);
}

}  // namespace kova::shell
