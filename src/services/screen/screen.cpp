// The cell grid: writing, clearing, saving and restoring, cursor and damage.
#include "services/screen/screen.h"

#include <limits>

#include "services/screen/cp437.h"
#include "services/screen/rect.h"

namespace kova {

using screen_detail::clip;
using screen_detail::Rect;

// Keeps the 25 x 80 grid and, for each row, one column span covering the cells that differ since
// the last take_damage(). The drawing calls here reach the cells through write(), which drops
// positions off the screen and widens the span, and then end in changed(), which runs the hook. A
// drawer collects the spans with take_damage(), which also empties them. The cursor is a separate
// pair of numbers that may lie outside the grid.
bool Damage::any() const {
  for (const auto& s : rows)
    if (!s.empty()) return true;
  return false;
}

Screen::Screen() { damage_all(); }

std::string Screen::setcolor(std::string_view spec) {
  // Taken before the assignment, since parse_colors works from the colours in force and they are
  // then replaced.
  std::string previous = color_text(colors_);
  colors_ = parse_colors(spec, colors_);
  return previous;
}

void Screen::write(int row, int col, Cell c) {
  if (!inside(row, col)) return;
  Cell& slot = cells_[static_cast<size_t>(row * kCols + col)];
  // An equal cell leaves no damage, so redrawing the same text costs the terminal nothing.
  if (slot == c) return;
  slot = c;
  auto& span = damage_.rows[static_cast<size_t>(row)];
  if (span.empty()) {
    span = {col, col + 1};
  } else {
    // One span per row also covers untouched cells between two changes: writes at columns 5 and 70
    // give [5, 71).
    span.first = std::min(span.first, col);
    span.last = std::max(span.last, col + 1);
  }
  dirty_ = true;
}

void Screen::fill(int top, int left, int bottom, int right, Cell c) {
  Rect r = clip(top, left, bottom, right, kRows, kCols);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) write(y, x, c);
}

namespace {
// Column after `len` characters from `col`, kept inside int.
int advance(int col, size_t len) {
  long long end = static_cast<long long>(col) + static_cast<long long>(len);
  return end > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(end);
}
}  // namespace

void Screen::put(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 0 || row >= kRows || col >= kCols) return;
  size_t skip = 0;
  // With column -3, "HELLO" loses three characters and "LO" lands at column 0. Widening before the
  // negation keeps the lowest int from overflowing.
  if (col < 0) {
    // A negative column cuts the text's head.
    skip = static_cast<size_t>(-static_cast<long long>(col));
    if (skip >= text.size()) return;
    col = 0;
  }
  for (size_t i = skip; i < text.size() && col < kCols; ++i, ++col)
    write(row, col, Cell{static_cast<uint8_t>(text[i]), attr});
  changed();
}

void Screen::say(int row, int col, std::string_view text) { say(row, col, text, attr(ColorSlot::Standard)); }

void Screen::say(int row, int col, std::string_view text, uint8_t attr) {
  put(row, col, text, attr);
  row_ = row;
  // Counts the whole text, cut or not: five characters from column 78 leave the cursor at 83.
  col_ = advance(col, text.size());
}

void Screen::clear() {
  fill(0, 0, kRows - 1, kCols - 1, Cell{' ', attr(ColorSlot::Standard)});
  row_ = col_ = 0;
  changed();
}

void Screen::clear_to_end_of_row(int row, int col) {
  // Without the test, clip would swap a column of 85 with 79 and blank the last cell of the row.
  if (col < kCols) fill(row, std::max(col, 0), row, kCols - 1, Cell{' ', attr(ColorSlot::Standard)});
  set_pos(row, col);
  changed();
}

void Screen::clear_rect(int top, int left, int bottom, int right) {
  fill(top, left, bottom, right, Cell{' ', attr(ColorSlot::Standard)});
  set_pos(std::min(top, bottom), std::min(left, right));
  changed();
}

std::string Screen::save(int top, int left, int bottom, int right) const {
  Rect r = clip(top, left, bottom, right, kRows, kCols);
  std::string image;
  if (r.empty()) return image;
  image.reserve(static_cast<size_t>(r.width() * r.height() * 2));
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) {
      const Cell& c = cells_[static_cast<size_t>(y * kCols + x)];
      image += static_cast<char>(c.ch);
      image += static_cast<char>(c.attr);
    }
  }
  return image;
}

void Screen::restore(int top, int left, int bottom, int right, std::string_view image) {
  Rect r = clip(top, left, bottom, right, kRows, kCols);
  if (r.empty()) return;
  size_t at = 0;
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) {
      // An odd last byte is half a cell and is dropped.
      if (at + 1 >= image.size()) {  // no whole cell left
        changed();
        return;
      }
      write(y, x, Cell{static_cast<uint8_t>(image[at]), static_cast<uint8_t>(image[at + 1])});
      at += 2;
    }
  }
  changed();
}

void Screen::set_pos(int row, int col) {
  row_ = row;
  col_ = col;
}

Cell Screen::cell(int row, int col) const {
  if (!inside(row, col)) return Cell{};
  return cells_[static_cast<size_t>(row * kCols + col)];
}

void Screen::set_cell(int row, int col, Cell c) {
  write(row, col, c);
  changed();
}

void Screen::changed() {
  // dirty_ stays set until take_damage(), so the hook also runs after an operation that changed
  // nothing while earlier damage waits.
  if (dirty_ && change_hook_) change_hook_();
}

std::string Screen::text(int row, int col, int len) const {
  std::string s;
  if (row < 0 || row >= kRows) return s;
  // The end counts from the uncut column, so column -2 with length 5 yields three characters.
  for (int x = std::max(col, 0); x < kCols && x < advance(col, static_cast<size_t>(std::max(len, 0))); ++x)
    s += static_cast<char>(cells_[static_cast<size_t>(row * kCols + x)].ch);
  return s;
}

std::vector<std::string> Screen::lines_utf8() const {
  std::vector<std::string> out;
  out.reserve(kRows);
  for (int y = 0; y < kRows; ++y) out.push_back(cp437::to_utf8(line(y)));
  return out;
}

Damage Screen::take_damage() {
  Damage d = damage_;
  // Spans and dirty_ are reset together, as dirty_ must be true exactly when some span is not
  // empty.
  damage_ = Damage{};
  dirty_ = false;
  return d;
}

void Screen::damage_all() {
  for (auto& s : damage_.rows) s = {0, kCols};
  dirty_ = true;
}

}  // namespace kova
