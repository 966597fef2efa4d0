// The headless terminal: draws damage into its own grid, reads keys from the script.
#include "services/screen/headless_terminal.h"

#include <algorithm>

#include "services/screen/cp437.h"

namespace kova {

// Copies the damaged cells of the attached screen into a private grid, which the query methods
// read, so they show the last draw and not later writes. Polling for a key draws first, then asks
// the script. The frame check runs last, when grid, cursor and counters are already updated.
void HeadlessTerminal::present() {
  if (!screen_) return;
  Damage d = screen_->take_damage();
  for (int r = 0; r < Screen::kRows; ++r) {
    const auto& span = d.rows[static_cast<size_t>(r)];
    for (int c = span.first; c < span.last; ++c) {
      shown_[static_cast<size_t>(r * Screen::kCols + c)] = screen_->cell(r, c);
      ++cells_drawn_;
    }
  }
  cursor_visible_ = screen_->cursor_on();
  cursor_row_ = std::clamp(screen_->row(), 0, Screen::kRows - 1);
  cursor_col_ = std::clamp(screen_->col(), 0, Screen::kCols - 1);
  drawn();
  ++frames_;
  if (on_frame_) on_frame_();
}

std::optional<int> HeadlessTerminal::poll_key(int64_t timeout_ms) {
  present();
  return script_.poll_key(timeout_ms);
}

Cell HeadlessTerminal::cell(int row, int col) const {
  if (row < 0 || row >= Screen::kRows || col < 0 || col >= Screen::kCols) return Cell{};
  return shown_[static_cast<size_t>(row * Screen::kCols + col)];
}

std::string HeadlessTerminal::text(int row, int col, int len) const {
  std::string s;
  // Columns left of 0 are skipped but still use up len: col -2 with len 5 gives 3 characters. The
  // wider type keeps the subtraction from overflowing.
  for (int c = std::max(col, 0); c < Screen::kCols && static_cast<long long>(c) - col < len; ++c)
    s += static_cast<char>(cell(row, c).ch);
  return s;
}

std::vector<std::string> HeadlessTerminal::lines_utf8() const {
  std::vector<std::string> out;
  for (int r = 0; r < Screen::kRows; ++r) out.push_back(cp437::to_utf8(text(r, 0, Screen::kCols)));
  return out;
}

}  // namespace kova
