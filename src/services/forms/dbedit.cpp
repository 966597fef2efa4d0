// The table browser's loop: keeps the grid in step with the source's pointer, moves on
// keys, and hands hits, idle moments and other keys to the user function.
#include "services/forms/dbedit.h"

#include <algorithm>

#include "services/forms/dbedit_layout.h"
#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/rect.h"
#include "services/screen/screen.h"

namespace kova {
namespace {

namespace layout = dbedit_layout;

class Browser {
 public:
  Browser(Screen& screen, Keyboard& keys, BrowseSource& source, screen_detail::Rect win,
          const std::vector<BrowseColumn>& columns, const DbeditUserFunction& udf, const DbeditStyle& style)
      : screen_(screen), keys_(keys), src_(source), win_(win), columns_(columns), udf_(udf), style_(style) {}

  void run();

 private:
  // The outcome of handing something to the user function.
  enum class Next { Go, Quit };

  void measure();
  void draw_frame();
  void draw_rows();
  void normalize_pointer();
  Next call(int mode);
  Next handle(int key);
  Next move_vertically(int key);
  void move_horizontally(int key);
  void show_current_column();
  int sep_width() const { return static_cast<int>(col_sep_.size()); }
  std::string picture(size_t i) const { return i < style_.pictures.size() ? style_.pictures[i] : std::string(); }
  bool keys_waiting() { return keys_.waiting_in_type_ahead() > 0 || !keys_.bios().empty(); }

  Screen& screen_;
  Keyboard& keys_;
  BrowseSource& src_;
  screen_detail::Rect win_;
  const std::vector<BrowseColumn>& columns_;
  const DbeditUserFunction& udf_;
  const DbeditStyle& style_;

  std::string col_sep_;
  std::vector<int> widths_;
  std::vector<std::vector<std::string>> headings_;
  int heading_rows_ = 0;
  int data_top_ = 0, data_rows_ = 1;
  int heading_rule_row_ = -1, footing_rule_row_ = -1;

  size_t cur_col_ = 0, first_col_ = 0;
  int row_pos_ = 0;          // the current record's row within the data rows
  bool frame_dirty_ = true;  // headings and rules need drawing
};

void Browser::measure() {
  col_sep_ = style_.column_sep.empty() ? std::string(" ") : style_.column_sep;
  const int width = win_.width();
  // Widths from the headings and the record the browse starts on (blank values of
  // the right width when there is none).
  std::vector<ColumnValue> all;
  for (const auto& c : columns_) all.push_back(c.value);
  std::vector<Value> values = src_.values(all);
  for (size_t i = 0; i < columns_.size(); ++i) {
    std::string heading = i < style_.headings.size() ? style_.headings[i] : columns_[i].name;
    headings_.push_back(layout::heading_lines(heading));
    int w = static_cast<int>(layout::cell_text(values[i], picture(i)).size());
    for (const auto& line : headings_.back()) w = std::max(w, static_cast<int>(line.size()));
    widths_.push_back(std::clamp(w, 1, width));
    heading_rows_ = std::max(heading_rows_, static_cast<int>(headings_.back().size()));
  }
  int row = win_.top + heading_rows_;
  if (!style_.heading_sep.empty()) heading_rule_row_ = row++;
  data_top_ = row;
  int last = win_.bottom;
  if (!style_.footing_sep.empty()) footing_rule_row_ = last--;
  data_rows_ = last - data_top_ + 1;
  if (data_rows_ < 1) {
    // Too small a window for headings and rules: keep one data row and drop the rest.
    data_top_ = win_.top;
    data_rows_ = 1;
    heading_rows_ = 0;
    heading_rule_row_ = footing_rule_row_ = -1;
  }
}

void Browser::draw_frame() {
  const uint8_t standard = screen_.attr(ColorSlot::Standard);
  const auto shown = layout::visible_from(first_col_, widths_, sep_width(), win_.width());
  std::vector<int> sep_offsets;
  int x = 0;
  for (size_t i = shown.first; i <= shown.last; ++i) {
    if (i > shown.first) {
      sep_offsets.push_back(x);
      x += sep_width();
    }
    x += widths_[i];
  }
  for (int r = 0; r < heading_rows_; ++r) {
    std::string line;
    for (size_t i = shown.first; i <= shown.last; ++i) {
      if (i > shown.first) line += std::string(col_sep_.size(), ' ');
      const auto& lines = headings_[i];
      line += layout::fit(static_cast<size_t>(r) < lines.size() ? lines[static_cast<size_t>(r)] : "", widths_[i]);
    }
    screen_.put(win_.top + r, win_.left, layout::fit(line, win_.width()), standard);
  }
  if (heading_rule_row_ >= 0)
    screen_.put(heading_rule_row_, win_.left, layout::rule(style_.heading_sep, win_.width(), sep_offsets, sep_width()),
                standard);
  if (footing_rule_row_ >= 0)
    screen_.put(footing_rule_row_, win_.left, layout::rule(style_.footing_sep, win_.width(), sep_offsets, sep_width()),
                standard);
  frame_dirty_ = false;
}

// Reads the records around the pointer and draws them: the current one stays on its
// row when there are records enough above it, and the window is filled from above
// when there are too few below.
void Browser::draw_rows() {
  const uint8_t standard = screen_.attr(ColorSlot::Standard);
  const uint8_t enhanced = screen_.attr(ColorSlot::Enhanced);
  const auto shown = layout::visible_from(first_col_, widths_, sep_width(), win_.width());
  std::vector<ColumnValue> visible;
  for (size_t i = shown.first; i <= shown.last; ++i) visible.push_back(columns_[i].value);

  std::vector<std::vector<Value>> rows;
  int current_row = 0;
  if (!src_.is_empty() && !src_.eof()) {
    const long current = src_.recno();
    int below = 0;
    while (below < data_rows_ - 1 && src_.skip(1) == 1) ++below;
    src_.goto_record(current);
    const int want_above = std::max(row_pos_, data_rows_ - 1 - below);
    const int above = static_cast<int>(-src_.skip(-want_above));
    current_row = above;
    for (int i = 0; i <= above + below && i < data_rows_; ++i) {
      if (i > 0 && src_.skip(1) != 1) break;
      rows.push_back(src_.values(visible));
    }
    src_.goto_record(current);
  }
  row_pos_ = current_row;

  int cursor_x = win_.left;
  for (int r = 0; r < data_rows_; ++r) {
    const bool is_current = r == current_row && static_cast<size_t>(r) < rows.size();
    int x = win_.left;
    for (size_t i = shown.first; i <= shown.last; ++i) {
      if (i > shown.first) {
        screen_.put(data_top_ + r, x, col_sep_, standard);
        x += sep_width();
      }
      std::string text;
      if (static_cast<size_t>(r) < rows.size())
        text = layout::cell_text(rows[static_cast<size_t>(r)][i - shown.first], picture(i));
      uint8_t attr = is_current ? enhanced : standard;
      if (is_current && i == cur_col_) {
        attr ^= kBrightBit;  // the current cell stands out within the highlighted row
        cursor_x = x;
      }
      screen_.put(data_top_ + r, x, layout::fit(text, std::min(widths_[i], win_.right - x + 1)), attr);
      x += widths_[i];
    }
    if (x <= win_.right)
      screen_.put(data_top_ + r, x, std::string(static_cast<size_t>(win_.right - x + 1), ' '), standard);
  }
  if (rows.empty()) {
    // No record: the cursor waits on the current column's first cell.
    int x = win_.left;
    for (size_t i = shown.first; i < cur_col_; ++i) x += widths_[i] + sep_width();
    cursor_x = x;
  }
  screen_.set_pos(data_top_ + row_pos_, std::min(cursor_x, win_.right));
}

// After the user function changed records: make sure the pointer stands on a record
// that can be shown (one that a filter now hides is left for its neighbour).
void Browser::normalize_pointer() {
  if (src_.is_empty()) return;
  if (src_.eof()) {
    src_.skip(-1);
    if (src_.eof()) src_.go_bottom();
    return;
  }
  src_.skip(1);
  src_.skip(-1);
}

Browser::Next Browser::call(int mode) {
  if (!udf_) return Next::Go;
  const int result = udf_(mode, static_cast<int>(cur_col_) + 1);
  if (result == dbedit_result::kQuit) {
    if (mode == dbedit_mode::kBottom && src_.eof() && !src_.is_empty()) src_.skip(-1);
    return Next::Quit;
  }
  if (result == dbedit_result::kRepaint) {
    normalize_pointer();
    frame_dirty_ = true;
  } else if (src_.eof() && !src_.is_empty()) {
    src_.skip(-1);  // left on the end-of-file position (a bottom hit): back to the last record
  }
  return Next::Go;
}

void Browser::show_current_column() {
  first_col_ = layout::first_showing(cur_col_, first_col_, widths_, sep_width(), win_.width());
  frame_dirty_ = true;
}

void Browser::move_horizontally(int key) {
  if (columns_.empty()) return;
  const size_t last = columns_.size() - 1;
  const auto shown = layout::visible_from(first_col_, widths_, sep_width(), win_.width());
  switch (key) {
    case key::kLeft:
      if (cur_col_ > 0) --cur_col_;
      break;
    case key::kRight:
      if (cur_col_ < last) ++cur_col_;
      break;
    case key::kHome: cur_col_ = shown.first; break;
    case key::kEnd: cur_col_ = shown.last; break;
    case key::kCtrlHome: cur_col_ = 0; break;
    case key::kCtrlEnd: cur_col_ = last; break;
    case key::kCtrlLeft:
    case key::kCtrlRight: {
      // Pans the window one column; the current column stays if it is still shown.
      if (key == key::kCtrlLeft && first_col_ > 0) --first_col_;
      if (key == key::kCtrlRight && shown.last < last) ++first_col_;
      const auto now = layout::visible_from(first_col_, widths_, sep_width(), win_.width());
      cur_col_ = std::clamp(cur_col_, now.first, now.last);
      frame_dirty_ = true;
      return;
    }
    default: return;
  }
  show_current_column();
}

Browser::Next Browser::move_vertically(int key) {
  if (src_.is_empty()) return Next::Go;
  switch (key) {
    case key::kUp:
      if (src_.skip(-1) == 0) return call(dbedit_mode::kTop);
      row_pos_ = std::max(0, row_pos_ - 1);
      return Next::Go;
    case key::kDown:
      if (src_.skip(1) == 0) return call(dbedit_mode::kBottom);
      row_pos_ = std::min(data_rows_ - 1, row_pos_ + 1);
      return Next::Go;
    case key::kPgUp:
      if (src_.skip(-data_rows_) == 0) return call(dbedit_mode::kTop);
      return Next::Go;
    case key::kPgDn:
      if (src_.skip(data_rows_) == 0) return call(dbedit_mode::kBottom);
      if (src_.eof()) src_.skip(-1);
      return Next::Go;
    case key::kCtrlPgUp:
      src_.go_top();
      row_pos_ = 0;
      return Next::Go;
    case key::kCtrlPgDn:
      src_.go_bottom();
      row_pos_ = data_rows_ - 1;
      return Next::Go;
    default: return Next::Go;
  }
}

Browser::Next Browser::handle(int key) {
  switch (key) {
    case key::kUp:
    case key::kDown:
    case key::kPgUp:
    case key::kPgDn:
    case key::kCtrlPgUp:
    case key::kCtrlPgDn: return move_vertically(key);
    case key::kLeft:
    case key::kRight:
    case key::kHome:
    case key::kEnd:
    case key::kCtrlHome:
    case key::kCtrlEnd:
    case key::kCtrlLeft:
    case key::kCtrlRight: move_horizontally(key); return Next::Go;
    default: break;
  }
  if (!udf_) return (key == key::kEsc || key == key::kEnter) ? Next::Quit : Next::Go;
  return call(dbedit_mode::kException);
}

void Browser::run() {
  // Start on a record that can be shown: the top when at end of file, a neighbour
  // when a filter hides the current one.
  if (!src_.is_empty()) {
    if (src_.eof()) {
      src_.go_top();
    } else {
      normalize_pointer();
    }
  }
  measure();
  for (;;) {
    if (frame_dirty_) draw_frame();
    draw_rows();
    if (!keys_waiting()) {
      // One idle call per pause; what it changed is drawn before the wait.
      if (call(src_.is_empty() ? dbedit_mode::kEmpty : dbedit_mode::kIdle) == Next::Quit) return;
      if (frame_dirty_) draw_frame();
      draw_rows();
    }
    if (handle(keys_.wait_key("DBEDIT", "")) == Next::Quit) return;
  }
}

}  // namespace

void dbedit(Screen& screen, Keyboard& keys, BrowseSource& source, int top, int left, int bottom, int right,
            const std::vector<BrowseColumn>& columns, const DbeditUserFunction& user_function,
            const DbeditStyle& style) {
  if (columns.empty()) return;
  const auto win = screen_detail::clip(top, left, bottom, right, Screen::kRows, Screen::kCols);
  if (win.empty()) return;
  Browser(screen, keys, source, win, columns, user_function, style).run();
}

}  // namespace kova
