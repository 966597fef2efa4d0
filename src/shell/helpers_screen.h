// Small screen helpers of the shell that many screens call by name: CENTER1 (a text
// centred on a row) and FP (the calendar's today cell).
#pragma once

#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shell {

// CENTER1: writes the text at (row, INT((80 - length) / 2)) in the current colour; a
// text longer than 80 characters starts left of the screen and is cut there.
void center1(Runtime& rt, std::string_view text, int row);

// FP: today's calendar cell. Reads the caller's I (week row), J (day column) and
// XTEMP2 (cell text), writes it in YELLOW at (2 + I, 59 + 3 * J), then sets INVERSE.
void fp(Runtime& rt);

}  // namespace kova::shell
