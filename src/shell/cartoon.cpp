/*
 * Draws a truck at the left edge, saves that block of the screen, then replays it one column
 * further right per step, blanking it after each wait.
 */
#include "shell/cartoon.h"

#include "services/runtime/runtime.h"
#include "shell/colorset.h"

namespace kova::shell {

std::string cartoon(Runtime& rt) {
  if (rt.os.clock.now().second % 10 != 1) return "";
  Screen& s = rt.screen;
  use_colour(rt, "GREEN");
  s.say(21, 1, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\xDA\xC2\xC4\xBF");
  s.say(22, 1, "\xB3 KOVA LOG \xDA\xC2\xC1\xC1\xC5\xC4\xC5\xBF");
  s.say(23, 1, "\xC0\xC4ooo\xC4\xC4\xC4\xC4\xC4\xC4\xD9\xC0ooo\xC4o\xD9");
  use_colour(rt, "INVERSE2");
  s.say(22, 2, " KOVA LOG ");
  use_colour(rt, "WHITE");
  s.say(23, 3, "ooo");
  s.say(23, 14, "ooo");
  s.say(23, 18, "o");

  const std::string truck = s.save(21, 1, 23, 19);
  s.clear_rect(21, 1, 23, 19);
  // At the last step, i = 59, the 19-column block covers columns 60 to 78.
  for (int i = 0; i <= 59; ++i) {
    s.restore(21, 1 + i, 23, 19 + i, truck);
    rt.keys.inkey(0.05);
    s.clear_rect(21, 1 + i, 23, 19 + i);
  }
  return "";
}

}  // namespace kova::shell
