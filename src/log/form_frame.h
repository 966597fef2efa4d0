// The frames the log draws round its full-screen forms: full blocks round rows 1 to
// 23, a title on row 1 and the form's keys on row 24.
#pragma once

#include <string>
#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// The frame string of eight full blocks (character 219).
std::string block_frame();

struct FormFrame {
  std::string_view title;
  // The colour the title is drawn in: INVERSE, or INVERSE1 where a form shows it in
  // the colour of the key line.
  std::string_view title_colour = "INVERSE";
  // Whether the key line offers F1 (Help).
  bool help = true;
};

// Colour BLUE: rows 1 to 24 cleared and framed; the key line in INVERSE1 with "Esc"
// and "PgUp/PgDn" picked out in INVERSE; the title centred on row 1. Leaves colour
// INVERSE current.
void draw_form_frame(Runtime& rt, const FormFrame& frame);

struct ChooserFrame {
  int top;  // the frame's first row, where the title is centred
  std::string_view title;
  std::string_view keys;       // row 22; its "Enter/Return" is picked out in INVERSE
  std::string_view find_keys;  // row 23: the search keys
};

// Colour BLUE: rows `top` to 24 cleared and rows `top` to 21 framed for a chooser's
// browse; the two key lines in INVERSE1; the title centred on row `top`. Leaves
// colour INVERSE current.
void draw_chooser_frame(Runtime& rt, const ChooserFrame& frame);

}  // namespace kova::shiplog
