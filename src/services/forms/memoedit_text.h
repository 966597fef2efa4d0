// The memo editor's text: paragraphs ended by hard line breaks, each wrapped into
// screen lines at the line length, re-wrapped only as far as an edit reaches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kova::memo {

// A place in the text: paragraph and byte offset within it.
struct Pos {
  size_t para = 0;
  size_t off = 0;
  bool operator==(const Pos&) const = default;
};

// One screen line: paragraph and the number of the line within it.
struct LineRef {
  size_t para = 0;
  size_t line = 0;
  bool operator==(const LineRef&) const = default;
  bool operator<(const LineRef& o) const { return para < o.para || (para == o.para && line < o.line); }
};

class MemoText {
 public:
  // Hard breaks in `text` are CR LF, a lone CR or LF, and the soft break 0x8D 0x0A that
  // other editors store (shown as a break, kept as a hard one). A line holds at most
  // `line_length` characters; a wrapped line may have one blank more at its end,
  // hanging past the margin; a word longer than a line is cut.
  MemoText(std::string_view text, int line_length, bool wrap = true);

  // The text with CR LF between paragraphs.
  std::string str() const;
  size_t size_bytes() const;

  bool wrap() const { return wrap_; }
  void set_wrap(bool on);

  size_t paragraphs() const { return paras_.size(); }
  const std::string& paragraph(size_t p) const { return paras_[p].text; }
  size_t lines_in(size_t p) const { return paras_[p].starts.size(); }
  size_t line_start(LineRef l) const { return paras_[l.para].starts[l.line]; }
  // Where the next line starts, or the paragraph's length on its last line.
  size_t line_end(LineRef l) const;
  std::string_view line_text(LineRef l) const;
  bool is_last_line(LineRef l) const { return l.line + 1 == lines_in(l.para); }
  // The furthest offset the cursor takes on a line: after the last character on a
  // paragraph's last line, on the last character (the hanging blank) otherwise.
  size_t line_max_off(LineRef l) const;

  LineRef line_of(Pos p) const;
  // 0-based number of a screen line from the start of the text.
  size_t line_number(LineRef l) const;
  LineRef line_at_number(size_t n) const;  // clamped to the last line
  bool next_line(LineRef& l) const;
  bool prev_line(LineRef& l) const;
  LineRef last_line() const { return {paras_.size() - 1, lines_in(paras_.size() - 1) - 1}; }
  Pos end() const { return {paras_.size() - 1, paras_.back().text.size()}; }
  // The offset on line l at column col (clamped to the line), and back.
  Pos at_column(LineRef l, size_t col) const;
  size_t column_of(Pos p) const { return p.off - line_start(line_of(p)); }

  // Edits; each re-wraps what it touched. Texts inserted hold no line breaks.
  Pos insert(Pos at, std::string_view s);
  Pos insert(Pos at, char c);
  Pos overwrite(Pos at, char c);
  void erase(Pos at, size_t n);  // within one paragraph
  Pos split(Pos at);             // a hard break at the position: the start of the new paragraph
  Pos join_next(size_t para);    // removes the break after the paragraph: where they meet
  Pos erase_line(LineRef l);     // a whole paragraph when it is one line, else the line's text
  Pos erase_word(Pos at);        // the rest of the word and the blanks after it

 private:
  struct Para {
    std::string text;
    std::vector<size_t> starts{0};  // where each screen line begins
  };
  bool fits(const std::string& t, size_t pos) const;
  size_t break_after(const std::string& t, size_t pos) const;
  void wrap_all(Para& p) const;
  // Re-wraps paragraph p after an edit that replaced [at, at + removed) by `inserted`
  // bytes, stopping where the old line starts take over again.
  void rewrap(size_t p, size_t at, size_t removed, size_t inserted);

  std::vector<Para> paras_;
  size_t width_;
  bool wrap_;
};

}  // namespace kova::memo
