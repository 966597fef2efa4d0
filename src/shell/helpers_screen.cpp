#include "shell/helpers_screen.h"

#include <string>

#include "services/runtime/runtime.h"
#include "shell/colorset.h"

namespace kova::shell {

namespace {

int number_of(const Value* v) { return (v != nullptr && v->is_num()) ? static_cast<int>(v->number()) : 0; }

}  // namespace

void center1(Runtime& rt, std::string_view text, int row) {
  // INT() truncates toward zero, so a text one longer than the screen still starts at 0.
  const int col = (80 - static_cast<int>(text.size())) / 2;
  rt.screen.say(row, col, text);
}

void fp(Runtime& rt) {
  const int i = number_of(rt.vars.find("I"));
  const int j = number_of(rt.vars.find("J"));
  const Value* cell = rt.vars.find("XTEMP2");
  use_colour(rt, "YELLOW");
  rt.screen.say(2 + i, 59 + 3 * j, (cell != nullptr && cell->is_text()) ? cell->text() : std::string());
  use_colour(rt, "INVERSE");
}

}  // namespace kova::shell
