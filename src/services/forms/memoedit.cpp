// The memo editor's loop: keys to moves and edits, the window kept over the cursor,
// the user function asked about keys, and the save or abandon at the end.
#include "services/forms/memoedit.h"

#include <algorithm>

#include "services/forms/memoedit_text.h"
#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/rect.h"
#include "services/screen/screen.h"

namespace kova {
namespace {

// Runs one editing session in a screen window, from the first picture to the returned text. The
// entry function clips the window and builds an editor, whose loop waits for a key, lets the user
// function replace or drop it, and then moves the cursor, edits the text or ends. The cursor is a
// paragraph and an offset, while the top line, the cursor's row and the sideways scroll place the
// window over it. Those three are brought up to date before drawing and before each key, because
// drawing, paging and Ctrl-Home count on them.
constexpr int kLineFeed = 10;
constexpr int kAbortRow = 0, kAbortCol = 60;  // the scoreboard corner

using memo::LineRef;
using memo::Pos;

// These keys are not offered to the user function, and perform tests for them before the edit
// option, so they also work in a view-only text.
bool is_move_key(int k) {
  switch (k) {
    case key::kUp:
    case key::kDown:
    case key::kLeft:
    case key::kRight:
    case key::kHome:
    case key::kEnd:
    case key::kPgUp:
    case key::kPgDn:
    case key::kCtrlPgUp:
    case key::kCtrlPgDn:
    case key::kCtrlHome:
    case key::kCtrlLeft:
    case key::kCtrlRight: return true;
    default: return false;
  }
}

bool is_edit_key(int k) {
  return (k >= 32 && k <= 255) || k == key::kEnter || k == kLineFeed || k == key::kTab || k == key::kBackspace ||
         k == key::kDel;
}

// Keys a user function decides on before the editor acts: the customary configurable
// keys and every key the editor has no use for.
bool asks_user_function(int k) {
  if (k == key::kCtrlY || k == key::kCtrlT || k == key::kIns || k == key::kCtrlW || k == key::kEsc) return true;
  return !is_move_key(k) && !is_edit_key(k);
}

class Editor {
 public:
  // The default line length leaves one column free: a window 40 wide wraps at 39, so the blank
  // that may hang past the margin still falls in the last column.
  Editor(Screen& screen, Keyboard& keys, std::string_view text, screen_detail::Rect win, const MemoeditOptions& opt)
      : screen_(screen),
        keys_(keys),
        original_(text),
        win_(win),
        opt_(opt),
        text_(text, opt.line_length > 0 ? opt.line_length : std::max(win.width() - 1, 1)) {
    const size_t start = static_cast<size_t>(std::max(opt.start_line, 1) - 1);
    const LineRef line = text_.line_at_number(start);
    cur_ = text_.at_column(line, static_cast<size_t>(std::max(opt.start_column, 0)));
    want_col_ = text_.column_of(cur_);
    top_ = line;
    for (int i = 0; i < std::clamp(opt.window_row, 0, win.height() - 1) && text_.prev_line(top_); ++i) {}
    const int col = static_cast<int>(want_col_);
    // With no window column given, column 50 in a window 40 wide is shown at column 39, so 11
    // columns are scrolled off; a window column of 10 scrolls off 40.
    const int window_col = opt.window_column >= 0 ? opt.window_column : std::min(col, win.width() - 1);
    hscroll_ = static_cast<size_t>(std::max(0, col - window_col));
  }

  MemoeditResult run();

 private:
  enum class Outcome { Go, Save, Abort };

  bool insert_mode() const { return opt_.insert_mode ? *opt_.insert_mode : local_insert_; }
  void toggle_insert() {
    if (opt_.insert_mode) {
      *opt_.insert_mode = !*opt_.insert_mode;
    } else {
      local_insert_ = !local_insert_;
    }
  }
  bool keys_waiting() { return keys_.waiting_in_type_ahead() > 0 || !keys_.bios().empty(); }
  int call_user_function(int mode);
  Outcome dispatch(int key);
  Outcome perform(int key);
  void move(int key);
  void edit(int key);
  bool ask_abort();
  void keep_cursor_visible();
  void render();
  void place_cursor();
  // Called after sideways moves and edits but not after Up, Down or paging: from column 30,
  // passing a line of 5 characters leaves the aim at 30 for the next long line.
  void remember_column() { want_col_ = text_.column_of(cur_); }

  Screen& screen_;
  Keyboard& keys_;
  // A view, not a copy: the caller's text must stay alive until run returns, which copies it out
  // on Esc and on an unedited save.
  std::string_view original_;
  screen_detail::Rect win_;
  const MemoeditOptions& opt_;
  memo::MemoText text_;
  Pos cur_;
  size_t want_col_ = 0;  // the column Up and Down aim for
  LineRef top_;          // the first line in the window
  int cursor_row_ = 0;   // the cursor's row within the window
  size_t hscroll_ = 0;   // the first text column shown
  bool changed_ = false;
  bool local_insert_ = false;
  int prev_key_ = 0;
};

int Editor::call_user_function(int mode) {
  if (!opt_.user_function) return memoedit_result::kDefault;
  const LineRef line = text_.line_of(cur_);
  Value r =
      opt_.user_function(mode, static_cast<int>(text_.line_number(line)) + 1, static_cast<int>(text_.column_of(cur_)));
  return r.is_num() ? static_cast<int>(r.number()) : memoedit_result::kDefault;
}

Editor::Outcome Editor::dispatch(int key) {
  if (!opt_.user_function || !asks_user_function(key)) return perform(key);
  const int r = call_user_function(changed_ ? memoedit_mode::kKeyChanged : memoedit_mode::kKey);
  // A replacement code goes straight to perform, so the user function is not asked about it again;
  // 27 still brings up the abort question when the text was edited.
  if (r >= 1 && r <= 31) return perform(r);
  switch (r) {
    case memoedit_result::kIgnore: return Outcome::Go;
    case memoedit_result::kData:
      // Types even a control code, such as Ctrl-Y, as a character. Codes outside 1 to 255 do not
      // fit in one and are dropped. Enter and line feed do not get here, which keeps line breaks
      // out of a paragraph's text.
      if (opt_.edit && key >= 1 && key <= 255) {
        const char c = static_cast<char>(key);
        cur_ = insert_mode() ? text_.insert(cur_, c) : text_.overwrite(cur_, c);
        changed_ = true;
        remember_column();
      }
      return Outcome::Go;
    // The cursor stays valid because it is a paragraph and an offset; the top line may now be out
    // of range, which keep_cursor_visible corrects before the next key.
    case memoedit_result::kToggleWrap: text_.set_wrap(!text_.wrap()); return Outcome::Go;
    case memoedit_result::kToggleScroll: return Outcome::Go;
    case memoedit_result::kWordRight: move(key::kCtrlRight); return Outcome::Go;
    case memoedit_result::kBottomRight: move(key::kCtrlPgDn); return Outcome::Go;
    default: return perform(key);
  }
}

Editor::Outcome Editor::perform(int key) {
  if (is_move_key(key)) {
    move(key);
  } else if (key == key::kIns) {
    toggle_insert();
  } else if (key == key::kCtrlW) {
    return Outcome::Save;
  } else if (key == key::kEsc) {
    if (!changed_ || ask_abort()) return Outcome::Abort;
  } else if (opt_.edit && (is_edit_key(key) || key == key::kCtrlY || key == key::kCtrlT)) {
    edit(key);
  }
  return Outcome::Go;
}

void Editor::move(int key) {
  LineRef line = text_.line_of(cur_);
  const std::string& t = text_.paragraph(cur_.para);
  const int page = win_.height();
  switch (key) {
    case key::kUp:
      if (text_.prev_line(line)) cur_ = text_.at_column(line, want_col_);
      return;
    case key::kDown:
      if (text_.next_line(line)) cur_ = text_.at_column(line, want_col_);
      return;
    case key::kPgUp:
    case key::kPgDn: {
      // A window further, the cursor keeping its row where the text allows.
      for (int i = 0; i < page; ++i) {
        // The cursor's line and the top line step together, so a page down with only 4 lines left
        // moves both by 4. Going up, the top may reach the first line sooner and stay there while
        // the cursor goes on.
        const bool moved = key == key::kPgUp ? text_.prev_line(line) : text_.next_line(line);
        if (!moved) break;
        if (key == key::kPgUp) {
          text_.prev_line(top_);
        } else {
          text_.next_line(top_);
        }
      }
      cur_ = text_.at_column(line, want_col_);
      return;
    }
    case key::kLeft:
      if (cur_.off > 0) {
        --cur_.off;
      } else if (cur_.para > 0) {
        cur_ = {cur_.para - 1, text_.paragraph(cur_.para - 1).size()};
      }
      break;
    case key::kRight:
      if (cur_.off < t.size()) {
        ++cur_.off;
      } else if (cur_.para + 1 < text_.paragraphs()) {
        cur_ = {cur_.para + 1, 0};
      }
      break;
    case key::kHome: cur_.off = text_.line_start(line); break;
    case key::kEnd: cur_.off = text_.line_max_off(line); break;
    case key::kCtrlPgUp: cur_ = {0, 0}; break;
    case key::kCtrlPgDn: cur_ = text_.end(); break;
    case key::kCtrlHome: cur_ = text_.at_column(top_, hscroll_); break;
    case key::kCtrlLeft:
      if (cur_.off == 0) {
        if (cur_.para > 0) cur_ = {cur_.para - 1, text_.paragraph(cur_.para - 1).size()};
      } else {
        // Steps back over blanks, then to the start of the word: in "one two" offset 6 goes to 4,
        // and 4 goes to 0.
        size_t off = cur_.off - 1;
        while (off > 0 && t[off] == ' ') --off;
        while (off > 0 && t[off - 1] != ' ') --off;
        cur_.off = off;
      }
      break;
    case key::kCtrlRight:
      if (cur_.off >= t.size()) {
        if (cur_.para + 1 < text_.paragraphs()) cur_ = {cur_.para + 1, 0};
      } else {
        size_t off = cur_.off;
        while (off < t.size() && t[off] != ' ') ++off;
        while (off < t.size() && t[off] == ' ') ++off;
        cur_.off = off;
      }
      break;
    default: return;
  }
  remember_column();
}

// The early returns leave changed_ as it was; it decides whether Esc asks first and whether a save
// gives back the original bytes.
void Editor::edit(int key) {
  const size_t len = text_.paragraph(cur_.para).size();
  switch (key) {
    case kLineFeed:
      if (prev_key_ == key::kEnter) return;  // the LF of a CR LF pair typed in by an import
      [[fallthrough]];
    case key::kEnter: cur_ = text_.split(cur_); break;
    case key::kTab: {
      const size_t tab = static_cast<size_t>(std::max(opt_.tab_size, 1));
      // Column 6 with a tab size of 4 gives 2, reaching column 8; column 8 itself gives 4, so the
      // step is at least one column.
      const size_t n = tab - text_.column_of(cur_) % tab;
      if (insert_mode()) {
        cur_ = text_.insert(cur_, std::string(n, ' '));
      } else {
        // In overwrite mode Tab moves over the text without changing it and stops at the
        // paragraph's end.
        cur_.off = std::min(cur_.off + n, len);
        remember_column();
        return;
      }
      break;
    }
    case key::kBackspace:
      if (cur_.off > 0) {
        // Moved first, so that cur_ names the character to erase and is already right afterwards.
        --cur_.off;
        text_.erase(cur_, 1);
      } else if (cur_.para > 0) {
        cur_ = text_.join_next(cur_.para - 1);
      } else {
        return;
      }
      break;
    case key::kDel:
      if (cur_.off < len) {
        text_.erase(cur_, 1);
      } else if (cur_.para + 1 < text_.paragraphs()) {
        text_.join_next(cur_.para);
      } else {
        return;
      }
      break;
    case key::kCtrlY: cur_ = text_.erase_line(text_.line_of(cur_)); break;
    case key::kCtrlT: cur_ = text_.erase_word(cur_); break;
    default: {
      const char c = static_cast<char>(key);
      cur_ = insert_mode() ? text_.insert(cur_, c) : text_.overwrite(cur_, c);
      break;
    }
  }
  changed_ = true;
  remember_column();
}

bool Editor::ask_abort() {
  const std::string saved = screen_.save(kAbortRow, kAbortCol, kAbortRow, Screen::kCols - 1);
  const std::string question = "Abort Edit? ";
  std::string shown = question;
  shown.resize(static_cast<size_t>(Screen::kCols - kAbortCol), ' ');
  screen_.put(kAbortRow, kAbortCol, shown, screen_.attr(ColorSlot::Standard));
  screen_.set_pos(kAbortRow, kAbortCol + static_cast<int>(question.size()));
  const int answer = keys_.wait_key("MEMOEDIT", "");
  screen_.restore(kAbortRow, kAbortCol, kAbortRow, Screen::kCols - 1, saved);
  return answer == 'Y' || answer == 'y';
}

void Editor::keep_cursor_visible() {
  // An edit or a wrap switch can remove the line top_ names. It is brought into range first, since
  // the steps below index the text with it.
  if (top_.para >= text_.paragraphs()) top_ = text_.last_line();
  if (top_.line >= text_.lines_in(top_.para)) top_.line = text_.lines_in(top_.para) - 1;
  const LineRef line = text_.line_of(cur_);
  const int rows = win_.height();
  if (line < top_) {
    top_ = line;
    cursor_row_ = 0;
  } else {
    LineRef l = top_;
    int d = 0;
    while (!(l == line) && d < rows - 1 && text_.next_line(l)) ++d;
    if (l == line) {
      cursor_row_ = d;
    } else {
      top_ = line;
      for (d = 0; d < rows - 1 && text_.prev_line(top_); ++d) {}
      cursor_row_ = d;
    }
  }
  const size_t col = text_.column_of(cur_);
  const size_t width = static_cast<size_t>(win_.width());
  if (col < hscroll_) hscroll_ = col;
  // Column 45 in a window 40 wide scrolls to 6, which puts the cursor in the last column.
  if (col >= hscroll_ + width) hscroll_ = col - width + 1;
}

void Editor::render() {
  const uint8_t standard = screen_.attr(ColorSlot::Standard);
  const size_t width = static_cast<size_t>(win_.width());
  LineRef l = top_;
  bool more = true;
  for (int r = 0; r < win_.height(); ++r) {
    std::string row;
    if (more) {
      const std::string_view t = text_.line_text(l);
      // A line that ends left of the scroll gives an empty row; without the test, substr would
      // throw once the scroll is past its end.
      if (hscroll_ < t.size()) row = std::string(t.substr(hscroll_, width));
      more = text_.next_line(l);
    }
    row.resize(width, ' ');
    screen_.put(win_.top + r, win_.left, row, standard);
  }
}

void Editor::place_cursor() {
  // Needs keep_cursor_visible to have run: the difference is unsigned, and a column left of the
  // scroll would wrap around.
  const int col = static_cast<int>(text_.column_of(cur_) - hscroll_);
  screen_.set_pos(win_.top + cursor_row_, win_.left + col);
}

MemoeditResult Editor::run() {
  keep_cursor_visible();
  render();
  place_cursor();
  // The start-up call; it may switch word wrap before the first key.
  for (int i = 0; i < 8 && opt_.user_function; ++i) {
    // A toggle result asks again, so returning the wrap toggle twice puts wrap back. The limit of
    // eight calls stops a function that never returns anything else.
    const int r = call_user_function(memoedit_mode::kInit);
    if (r == memoedit_result::kToggleWrap) {
      text_.set_wrap(!text_.wrap());
    } else if (r != memoedit_result::kToggleScroll) {
      break;
    }
  }
  for (;;) {
    keep_cursor_visible();
    if (!keys_waiting()) {
      // Drawn only when the editor is about to wait: a long queue of keys (a text
      // file typed in by an import) costs no screen work per key.
      render();
      place_cursor();
      if (opt_.user_function) {
        call_user_function(memoedit_mode::kIdle);
        place_cursor();
      }
    }
    const int key = keys_.wait_key("MEMOEDIT", "");
    const Outcome outcome = dispatch(key);
    // Set after dispatch, so that edit still sees the key before this one when it tests for CR LF.
    prev_key_ = key;
    // Saved without an edit: the text goes back byte for byte, as it came.
    if (outcome == Outcome::Save) return {changed_ ? text_.str() : std::string(original_), key::kCtrlW, changed_};
    if (outcome == Outcome::Abort) {
      // The answer to "Abort Edit?" is not what ended the editor: Esc was.
      keys_.set_lastkey(key::kEsc);
      return {std::string(original_), key::kEsc, false};
    }
  }
}

}  // namespace

MemoeditResult memoedit(Screen& screen, Keyboard& keys, std::string_view text, int top, int left, int bottom, int right,
                        const MemoeditOptions& options) {
  const auto win = screen_detail::clip(top, left, bottom, right, Screen::kRows, Screen::kCols);
  // With no window to edit in, the text comes back as if Esc had been pressed, and no key is read.
  if (win.empty()) return {std::string(text), key::kEsc, false};
  return Editor(screen, keys, text, win, options).run();
}

}  // namespace kova
