// The browser's geometry: column widths and cell texts, which columns fit beside the
// current one, and the heading and footing rules that meet the column separators.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/value/value.h"

namespace kova::dbedit_layout {

// How a value shows in a cell: through the picture when there is one, memos as
// "<Memo>", everything else in the @ SAY form.
std::string cell_text(const Value& v, std::string_view picture);

// A heading split into its lines at ";".
std::vector<std::string> heading_lines(std::string_view heading);

// A cell's text cut or padded with blanks to the width.
std::string fit(std::string_view text, int width);

// Columns [first, last] shown from `first` in a window `window_width` wide, columns
// `sep_width` apart; the first is always shown (cut to the window when wider).
struct Visible {
  size_t first = 0, last = 0;
};
Visible visible_from(size_t first, const std::vector<int>& widths, int sep_width, int window_width);

// The leftmost column to show so that `current` is on screen: `first` when it already
// is, `current` when it lies left of it, else the leftmost start that still fits it.
size_t first_showing(size_t current, size_t first, const std::vector<int>& widths, int sep_width, int window_width);

// The window-wide rule of a separator text: its first character fills the row and,
// under each column separator starting at the given offsets, the text is centred.
std::string rule(std::string_view sep, int window_width, const std::vector<int>& sep_offsets, int sep_width);

}  // namespace kova::dbedit_layout
