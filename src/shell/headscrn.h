// HEADSCRN: the main screen (product word, menu panel, record counts panel) with the
// calendar of the current month in the top right corner.
#pragma once

#include <string>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shell {

// Draws the main screen; leaves the colour WHITE set. The caller writes the counts at
// column 41 of rows 11 and 12.
void headscrn(Runtime& rt);

// The calendar's title, "[March 2024]", and the column it starts at (centred over the
// 22 columns from 58, half a column rounded up).
std::string calendar_title(int year, int month);
int calendar_title_col(const std::string& title);

}  // namespace kova::shell
