// Paragraphs, greedy word wrap with a hanging blank, and edits that re-wrap only the
// lines they can change.
#include "services/forms/memoedit_text.h"

#include <algorithm>

namespace kova::memo {

// Keeps a text as paragraphs, each with the sorted offsets where its screen lines start, the first
// being 0. The constructor cuts the input at its breaks and wraps each piece; an edit changes a
// paragraph's text and then has its starts worked out again. Lookups between offsets, columns and
// line numbers read only those starts, so an edit must re-wrap before the next lookup. A paragraph
// and offset outlast a re-wrap, while a line reference may not.
MemoText::MemoText(std::string_view text, int line_length, bool wrap)
    : width_(static_cast<size_t>(std::max(line_length, 1))), wrap_(wrap) {
  std::string cur;
  auto end_paragraph = [&] {
    paras_.push_back(Para{std::move(cur), {0}});
    cur.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool lf_follows = i + 1 < text.size() && text[i + 1] == '\n';
    // 0x8D is a break only before a line feed and otherwise an ordinary character. CR LF is taken
    // as one break, so "a" CR LF "b" gives two paragraphs and not three.
    if (c == '\r' || (c == 0x8D && lf_follows)) {
      if (lf_follows) ++i;
      end_paragraph();
    } else if (c == '\n') {
      end_paragraph();
    } else {
      cur += static_cast<char>(c);
    }
  }
  // Closes the last paragraph even when it is empty, so there is at least one, and a text ending
  // in a break keeps that break in str.
  end_paragraph();
  for (auto& p : paras_) wrap_all(p);
}

std::string MemoText::str() const {
  std::string out;
  out.reserve(size_bytes());
  for (size_t i = 0; i < paras_.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += paras_[i].text;
  }
  return out;
}

size_t MemoText::size_bytes() const {
  size_t n = 2 * (paras_.size() - 1);
  for (const auto& p : paras_) n += p.text.size();
  return n;
}

void MemoText::set_wrap(bool on) {
  wrap_ = on;
  for (auto& p : paras_) wrap_all(p);
}

// A paragraph's last line never hangs: a blank typed at the margin takes the cursor
// to a new line, as it would once the next word comes.
bool MemoText::fits(const std::string& t, size_t pos) const { return t.size() - pos <= width_; }

// Called only where the rest does not fit, so pos + width_ is inside the text.
size_t MemoText::break_after(const std::string& t, size_t pos) const {
  // Looks back from one past the margin, where a blank may hang. In "hello world foo" a width of
  // 11 finds the blank at 11 and breaks at 12; a width of 10 finds the one at 5 and breaks at 6.
  for (size_t i = pos + width_ + 1; i-- > pos;) {
    if (t[i] == ' ') return i + 1;
  }
  return pos + width_;
}

void MemoText::wrap_all(Para& p) const {
  p.starts.assign(1, 0);
  if (!wrap_) return;
  for (size_t pos = 0; !fits(p.text, pos);) {
    pos = break_after(p.text, pos);
    p.starts.push_back(pos);
  }
}

// Greedy wrapping means a line's break depends only on the text from its start to one
// past the margin; an edit can therefore change the line before the one it is in, and
// from then on each line until a new break meets an old one beyond the edit.
void MemoText::rewrap(size_t p, size_t at, size_t removed, size_t inserted) {
  Para& para = paras_[p];
  if (!wrap_) {
    para.starts.assign(1, 0);
    return;
  }
  const std::string& t = para.text;
  // The text has already been changed, while the old starts still describe it as it was before.
  std::vector<size_t> old = std::move(para.starts);
  size_t k = static_cast<size_t>(std::upper_bound(old.begin(), old.end(), at) - old.begin()) - 1;
  if (k > 0) --k;
  std::vector<size_t> starts(old.begin(), old.begin() + static_cast<long>(k) + 1);
  const size_t edit_end = at + inserted;
  for (size_t pos = starts.back(); !fits(t, pos);) {
    pos = break_after(t, pos);
    starts.push_back(pos);
    if (pos < edit_end) continue;
    // Puts the new break in terms of the old text: after one character typed before it, a break at
    // 21 is looked up as 20. When found, the remaining old starts only need shifting.
    const size_t old_pos = pos - inserted + removed;
    auto it = std::lower_bound(old.begin() + static_cast<long>(k) + 1, old.end(), old_pos);
    if (it != old.end() && *it == old_pos) {
      for (++it; it != old.end(); ++it) starts.push_back(*it - removed + inserted);
      break;
    }
  }
  para.starts = std::move(starts);
}

size_t MemoText::line_end(LineRef l) const {
  const Para& p = paras_[l.para];
  return l.line + 1 < p.starts.size() ? p.starts[l.line + 1] : p.text.size();
}

std::string_view MemoText::line_text(LineRef l) const {
  const size_t s = line_start(l);
  return std::string_view(paras_[l.para].text).substr(s, line_end(l) - s);
}

size_t MemoText::line_max_off(LineRef l) const {
  return is_last_line(l) ? paras_[l.para].text.size() : line_end(l) - 1;
}

LineRef MemoText::line_of(Pos p) const {
  const auto& s = paras_[p.para].starts;
  return {p.para, static_cast<size_t>(std::upper_bound(s.begin(), s.end(), p.off) - s.begin()) - 1};
}

size_t MemoText::line_number(LineRef l) const {
  size_t n = l.line;
  for (size_t i = 0; i < l.para; ++i) n += paras_[i].starts.size();
  return n;
}

LineRef MemoText::line_at_number(size_t n) const {
  for (size_t i = 0; i < paras_.size(); ++i) {
    if (n < paras_[i].starts.size()) return {i, n};
    n -= paras_[i].starts.size();
  }
  return last_line();
}

bool MemoText::next_line(LineRef& l) const {
  if (l.line + 1 < lines_in(l.para)) {
    ++l.line;
    return true;
  }
  if (l.para + 1 < paras_.size()) {
    l = {l.para + 1, 0};
    return true;
  }
  return false;
}

bool MemoText::prev_line(LineRef& l) const {
  if (l.line > 0) {
    --l.line;
    return true;
  }
  if (l.para > 0) {
    l = {l.para - 1, lines_in(l.para - 1) - 1};
    return true;
  }
  return false;
}

Pos MemoText::at_column(LineRef l, size_t col) const {
  const size_t s = line_start(l);
  return {l.para, s + std::min(col, line_max_off(l) - s)};
}

Pos MemoText::insert(Pos at, std::string_view s) {
  paras_[at.para].text.insert(at.off, s);
  rewrap(at.para, at.off, 0, s.size());
  return {at.para, at.off + s.size()};
}

Pos MemoText::insert(Pos at, char c) {
  paras_[at.para].text.insert(at.off, 1, c);
  rewrap(at.para, at.off, 0, 1);
  return {at.para, at.off + 1};
}

Pos MemoText::overwrite(Pos at, char c) {
  std::string& t = paras_[at.para].text;
  if (at.off >= t.size()) return insert(at, c);
  t[at.off] = c;
  // The length stays the same, but a blank put in or taken away can move the breaks.
  rewrap(at.para, at.off, 1, 1);
  return {at.para, at.off + 1};
}

void MemoText::erase(Pos at, size_t n) {
  std::string& t = paras_[at.para].text;
  if (at.off >= t.size() || n == 0) return;
  n = std::min(n, t.size() - at.off);
  t.erase(at.off, n);
  rewrap(at.para, at.off, n, 0);
}

Pos MemoText::split(Pos at) {
  Para& p = paras_[at.para];
  Para tail{p.text.substr(at.off), {0}};
  const size_t removed = p.text.size() - at.off;
  p.text.resize(at.off);
  rewrap(at.para, at.off, removed, 0);
  wrap_all(tail);
  // Comes last, as growing the vector can move the paragraphs and leave p dangling.
  paras_.insert(paras_.begin() + static_cast<long>(at.para) + 1, std::move(tail));
  return {at.para + 1, 0};
}

Pos MemoText::join_next(size_t para) {
  if (para + 1 >= paras_.size()) return {para, paras_[para].text.size()};
  const size_t at = paras_[para].text.size();
  const size_t added = paras_[para + 1].text.size();
  paras_[para].text += paras_[para + 1].text;
  paras_.erase(paras_.begin() + static_cast<long>(para) + 1);
  rewrap(para, at, 0, added);
  return {para, at};
}

Pos MemoText::erase_line(LineRef l) {
  if (lines_in(l.para) == 1) {
    if (paras_.size() == 1) {
      // The only paragraph is emptied, not removed, because the text must keep at least one.
      paras_[0] = Para{};
      return {0, 0};
    }
    paras_.erase(paras_.begin() + static_cast<long>(l.para));
    if (l.para < paras_.size()) return {l.para, 0};
    return {l.para - 1, line_start(last_line())};
  }
  const size_t s = line_start(l);
  erase({l.para, s}, line_end(l) - s);
  return {l.para, std::min(s, paras_[l.para].text.size())};
}

Pos MemoText::erase_word(Pos at) {
  const std::string& t = paras_[at.para].text;
  if (at.off >= t.size()) return join_next(at.para);
  // In "one two three" offset 4 removes "two " and leaves "one three"; from a blank only the run
  // of blanks goes.
  size_t e = at.off;
  while (e < t.size() && t[e] != ' ') ++e;
  while (e < t.size() && t[e] == ' ') ++e;
  erase(at, e - at.off);
  return at;
}

}  // namespace kova::memo
