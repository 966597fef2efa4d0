// VIEWFILE and SHOWLINS: a text file loaded into a line table (one record per line,
// 160 characters at most) and read on the screen: paging, scrolling, sideways steps
// of 20 columns and a case-sensitive search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::reports {

// The lines of the table are this wide; the view starts at column 1, 21, 41, 61 or 81.
inline constexpr int kViewLineWidth = 160;

// VIEWFILE: false when the file cannot be loaded (it is empty, missing or unreadable,
// or no work files can be made); true after the viewer was closed with Esc.
bool viewfile(Runtime& rt, std::string_view file_name);

// SHOWLINS: rows 1 to 23 cleared and painted from line `top` of the line table in the
// current work area, each row the 79 columns from `first_col` (tabs stop every 8
// columns). The record pointer is left on the last line painted.
void showlins(Runtime& rt, uint32_t top, int first_col);

// The 79 columns from `first_col` (1-based) of a line, tabs expanded.
std::string view_columns(std::string_view line, int first_col);

}  // namespace kova::reports
