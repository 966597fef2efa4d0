// A screen of the program as an SVG picture: the 25 x 80 cells of the run-time's grid,
// each code page 437 byte drawn as its glyph in the PC's sixteen colours.
#pragma once

#include <functional>
#include <string>

#include "services/screen/screen.h"

namespace kova::tools {

// The SVG text of a screen whose cell at (row, col) `cell` gives.
std::string screen_svg(const std::function<Cell(int row, int col)>& cell);

}  // namespace kova::tools
