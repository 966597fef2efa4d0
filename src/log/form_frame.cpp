// The full-screen forms' frame.
#include "log/form_frame.h"

#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers_screen.h"

namespace kova::shiplog {

// Paints the fixed surround of a full-screen form or a chooser in layers, each over the last:
// cleared area, block border, key lines, then highlighted words and title, so the order of the
// calls matters.
std::string block_frame() { return std::string(8, static_cast<char>(219)); }

void draw_form_frame(Runtime& rt, const FormFrame& frame) {
  // Any other colour name, not just INVERSE, gets the title drawn in INVERSE further down.
  const bool title_in_key_colour = frame.title_colour == "INVERSE1";
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(1, 0, 24, 79);
  rt.screen.box(1, 0, 23, 79, block_frame());
  shell::use_colour(rt, "INVERSE1");
  if (title_in_key_colour) shell::center1(rt, frame.title, 1);
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0,
                frame.help ? "Esc (Exit/Abort)   F1 (Help)   PgUp/PgDn (Save & Exit)"
                           : "Esc (Exit/Abort)   PgUp/PgDn (Save & Exit)");
  shell::use_colour(rt, "INVERSE");
  if (!title_in_key_colour) shell::center1(rt, frame.title, 1);
  rt.screen.say(24, 0, "Esc");
  // The column must match the key text: "Esc (Exit/Abort)" and three spaces take 19 columns, and
  // "F1 (Help)" with three more makes 31.
  rt.screen.say(24, frame.help ? 31 : 19, "PgUp/PgDn");
}

void draw_chooser_frame(Runtime& rt, const ChooserFrame& frame) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(frame.top, 0, 24, 79);
  rt.screen.box(frame.top, 0, 21, 79, block_frame());
  shell::use_colour(rt, "INVERSE1");
  rt.screen.clear_rect(22, 0, 23, 79);
  rt.screen.say(22, 0, frame.keys);
  rt.screen.say(23, 0, frame.find_keys);
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, frame.title, frame.top);
  // The keys start at column 0, so the offset found is also the screen column; without that text
  // nothing is highlighted.
  const size_t enter = frame.keys.find("Enter/Return");
  if (enter != std::string_view::npos) rt.screen.say(22, static_cast<int>(enter), "Enter/Return");
}

}  // namespace kova::shiplog
