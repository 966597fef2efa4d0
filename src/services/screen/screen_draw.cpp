// Drawing on the grid: boxes and lines, scrolling, and console output with wrapping.
#include "services/screen/screen.h"

#include <algorithm>

#include "services/screen/rect.h"

namespace kova {

using screen_detail::clip;
using screen_detail::Rect;

namespace {
// Clockwise from the top-left corner: corner, top, corner, right, corner, bottom,
// corner, left (code page 437 line-drawing bytes).
constexpr char kSingleFrame[] = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
constexpr char kDoubleFrame[] = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";
}  // namespace

void Screen::box(int top, int left, int bottom, int right, BoxLine line) {
  box(top, left, bottom, right, std::string_view(line == BoxLine::Double ? kDoubleFrame : kSingleFrame, 8));
}

void Screen::box(int top, int left, int bottom, int right, std::string_view frame) {
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  // Edges beyond the screen are drawn (invisibly) just outside it, which keeps every
  // loop short and every sum in range.
  top = std::clamp(top, -1, kRows);
  bottom = std::clamp(bottom, -1, kRows);
  left = std::clamp(left, -1, kCols);
  right = std::clamp(right, -1, kCols);
  // Missing frame characters draw as blanks, so a short string never reads past its end.
  auto part = [&](size_t i) { return static_cast<uint8_t>(i < frame.size() ? frame[i] : ' '); };
  const uint8_t a = attr(ColorSlot::Standard);
  auto put_cell = [&](int y, int x, size_t i) { write(y, x, Cell{part(i), a}); };
  if (top == bottom) {
    for (int x = left; x <= right; ++x) put_cell(top, x, 1);
  } else if (left == right) {
    for (int y = top; y <= bottom; ++y) put_cell(y, left, 3);
  } else {
    put_cell(top, left, 0);
    put_cell(top, right, 2);
    put_cell(bottom, right, 4);
    put_cell(bottom, left, 6);
    for (int x = left + 1; x < right; ++x) {
      put_cell(top, x, 1);
      put_cell(bottom, x, 5);
    }
    for (int y = top + 1; y < bottom; ++y) {
      put_cell(y, right, 3);
      put_cell(y, left, 7);
    }
    if (frame.size() >= 9 && bottom - top >= 2 && right - left >= 2)
      fill(top + 1, left + 1, bottom - 1, right - 1, Cell{part(8), a});
  }
  set_pos(top + 1, left + 1);
  changed();
}

void Screen::scroll(int top, int left, int bottom, int right, int n) {
  Rect r = clip(top, left, bottom, right, kRows, kCols);
  if (r.empty()) return;
  const Cell blank{' ', attr(ColorSlot::Standard)};
  if (n == 0 || n >= r.height() || n <= -r.height()) {
    fill(r.top, r.left, r.bottom, r.right, blank);
    changed();
    return;
  }
  auto copy_row = [&](int from, int to) {
    for (int x = r.left; x <= r.right; ++x) write(to, x, cells_[static_cast<size_t>(from * kCols + x)]);
  };
  if (n > 0) {
    for (int y = r.top; y <= r.bottom - n; ++y) copy_row(y + n, y);
    fill(r.bottom - n + 1, r.left, r.bottom, r.right, blank);
  } else {
    for (int y = r.bottom; y >= r.top - n; --y) copy_row(y + n, y);
    fill(r.top, r.left, r.top - n - 1, r.right, blank);
  }
  changed();
}

void Screen::new_console_line() {
  col_ = 0;
  if (row_ < kRows - 1) {
    ++row_;
  } else {
    scroll(0, 0, kRows - 1, kCols - 1, 1);
  }
}

void Screen::console_write(std::string_view bytes) {
  // The console starts from a position on the screen, whatever SAY left behind.
  row_ = std::clamp(row_, 0, kRows - 1);
  col_ = std::clamp(col_, 0, kCols);
  for (unsigned char b : bytes) {
    switch (b) {
      case '\r': col_ = 0; continue;
      case '\n': {
        int keep = col_;
        new_console_line();
        col_ = keep;  // a line feed alone keeps the column, as on a console
        continue;
      }
      case 7: continue;
      case 8:
        if (col_ > 0) --col_;
        continue;
      default: break;
    }
    if (col_ >= kCols) new_console_line();
    write(row_, col_, Cell{b, attr(ColorSlot::Standard)});
    ++col_;
  }
  changed();
}

}  // namespace kova
