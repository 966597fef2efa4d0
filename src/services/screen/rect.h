// Rectangles of the screen as the language passes them (top, left, bottom, right,
// inclusive): put in order and cut to the 25 x 80 cells.
#pragma once

#include <algorithm>
#include <utility>

namespace kova::screen_detail {

struct Rect {
  int top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Corners given in either order; the result may be empty when nothing is on screen.
inline Rect clip(int top, int left, int bottom, int right, int rows, int cols) {
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  return {std::max(top, 0), std::max(left, 0), std::min(bottom, rows - 1), std::min(right, cols - 1)};
}

}  // namespace kova::screen_detail
