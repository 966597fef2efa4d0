// The edit buffer of one input field: templates, literals, @K, @S, @R, @!, numbers,
// dates and logicals.
#include "services/forms/gets_buffer.h"

#include <algorithm>
#include <cmath>

#include "services/keys/key_codes.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/number.h"
#include "services/value/picture.h"
#include "services/value/text.h"

namespace kova {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_placeholder(char t, Type type) {
  // '$' and '*' are digit positions with a fill character in a number's template.
  return picture::is_placeholder(t) || ((t == '$' || t == '*') && type == Type::Num);
}

// The template a value edits through when the picture gives none.
std::string default_template(const Value& v, const picture::Picture& p) {
  switch (v.type()) {
    case Type::Num: {
      const int w = v.width() > 0 ? v.width() : 10;
      // The decimals leave room for the point and one digit before it: width 3 with 5 decimals is
      // cut to 1 and gives "9.9", while width 1 gives "9".
      const int d = std::clamp(static_cast<int>(v.decimals()), 0, std::max(w - 2, 0));
      if (d == 0) return std::string(static_cast<size_t>(w), '9');
      return std::string(static_cast<size_t>(w - d - 1), '9') + "." + std::string(static_cast<size_t>(d), '9');
    }
    case Type::Date: return "99/99/99";
    case Type::Logic: return "L";
    // One position per character of the value, so an empty text gives an empty template, and key()
    // then accepts no character.
    default: return std::string(v.text().size(), p.has('!') ? '!' : 'X');
  }
}

// A key code that types a character (rather than moving or ending).
bool is_character_key(int code) { return code >= 32 && code <= 255 && code != 127; }

}  // namespace

GetBuffer::GetBuffer(const Value& start, std::string_view pic) : type_(start.type()) {
  if (type_ == Type::Memo) {
    type_ = Type::Char;
    // A memo is edited as plain text; the flag lets value() hand back a memo again.
    memo_ = true;
  }
  if (type_ == Type::Nil || type_ == Type::Array) throw RuntimeError(ErrorKind::TypeMismatch, "GET", {start});
  const picture::Picture p = picture::parse(pic);
  functions_ = p.functions;
  scroll_ = p.scroll_width;
  if (type_ == Type::Date)
    tmpl_ = "99/99/99";
  else if (type_ == Type::Logic)
    tmpl_ = (!p.tmpl.empty() && text::upper(p.tmpl[0]) == 'Y') ? "Y" : "L";
  else
    tmpl_ = p.tmpl.empty() ? default_template(start, p) : p.tmpl;
  // Kept so that value() returns the number with the width and decimals it came with.
  if (type_ == Type::Num) num_format_ = start.format();
  fill(start);
  start_buf_ = buf_;
  move_to(first_editable());
}

void GetBuffer::fill(const Value& v) {
  buf_.assign(tmpl_.size(), ' ');
  tail_.clear();
  switch (type_) {
    case Type::Num:
      buf_ = picture::transform(v, tmpl_);
      // The other methods index the buffer by template position, so both must have the same
      // length.
      buf_.resize(tmpl_.size(), ' ');
      break;
    case Type::Date: buf_ = date::dtoc(v.day()); break;
    case Type::Logic: buf_ = tmpl_ == "Y" ? (v.truth() ? "Y" : "N") : (v.truth() ? "T" : "F"); break;
    default: {
      const std::string& s = v.text();
      // Without @R the literals take up places in the value: "1234" through "99-99" shows "12-4 ",
      // the literal covering the 3. With @R only placeholders consume characters, and the same
      // value shows "12-34".
      const bool rmode = functions_.find('R') != std::string::npos;
      size_t next = 0;
      for (size_t i = 0; i < tmpl_.size(); ++i) {
        if (!rmode) next = i;
        if (editable(static_cast<int>(i))) {
          char c = next < s.size() ? s[next] : ' ';
          if (tmpl_[i] == '!' || functions_.find('!') != std::string::npos) c = text::upper(c);
          buf_[i] = c;
          ++next;
        } else {
          buf_[i] = tmpl_[i];
          if (!rmode) ++next;
        }
      }
      // Text beyond the template is not editable but is kept: "ABCDE" through "XXX" leaves "DE"
      // here, and value() appends it again.
      if (next < s.size()) tail_ = s.substr(next);
      break;
    }
  }
}

void GetBuffer::reload(const Value& v) {
  fill(v);
  start_buf_ = buf_;
  // The cursor stays where it was unless that position is not editable.
  move_to(editable(pos_) ? pos_ : first_editable());
}

bool GetBuffer::editable(int i) const {
  // The bounds are tested before the template is read, so callers may pass -1 or width();
  // run_end() relies on this to stop at the end of the field.
  return i >= 0 && i < static_cast<int>(tmpl_.size()) && is_placeholder(tmpl_[static_cast<size_t>(i)], type_);
}

int GetBuffer::first_editable() const {
  for (int i = 0; i < width(); ++i)
    if (editable(i)) return i;
  // Position 0 is also the answer when nothing is editable, so the typing methods test
  // editable(pos_) again.
  return 0;
}

int GetBuffer::next_editable(int from) const {
  for (int i = from + 1; i < width(); ++i)
    if (editable(i)) return i;
  return -1;
}

int GetBuffer::prev_editable(int from) const {
  for (int i = from - 1; i >= 0; --i)
    if (editable(i)) return i;
  return -1;
}

int GetBuffer::run_end(int i) const {
  while (editable(i)) ++i;
  // One past the last of the adjoining placeholders, or i itself when i is a literal. Insert and
  // delete shift characters only within such a run, so literals keep their places.
  return i;
}

int GetBuffer::shown_width() const {
  if (scroll_ > 0 && scroll_ < width()) return scroll_;
  return width();
}

std::string GetBuffer::shown() const {
  return buf_.substr(static_cast<size_t>(offset_), static_cast<size_t>(shown_width()));
}

void GetBuffer::move_to(int i) {
  pos_ = std::clamp(i, 0, std::max(width() - 1, 0));
  const int w = shown_width();
  if (pos_ < offset_) offset_ = pos_;
  // Scrolls just far enough: with 5 of 20 characters shown from offset 0, moving to 7 gives offset
  // 7-5+1=3, and positions 3 to 7 show.
  if (pos_ >= offset_ + w) offset_ = pos_ - w + 1;
  offset_ = std::clamp(offset_, 0, std::max(width() - w, 0));
}

std::optional<char> GetBuffer::accept(char c, int i) const {
  const char t = tmpl_[static_cast<size_t>(i)];
  const bool num = type_ == Type::Num;
  // Stays empty when the character is refused. An accepted one may differ from the key typed, as
  // with upper case or a T stored for Y.
  std::optional<char> out;
  if (type_ == Type::Logic) {
    const char u = text::upper(c);
    if (u == 'Y' || u == 'T')
      out = t == 'Y' ? 'Y' : 'T';
    else if (u == 'N' || u == 'F')
      out = t == 'Y' ? 'N' : 'F';
    return out;
  }
  switch (t) {
    case '9':
    case '$':
    case '*':
      // A sign fits a digit position only in a number; in a text or date it is refused.
      if (is_digit(c) || (num && (c == '-' || c == '+'))) out = c;
      break;
    case '#':
      if (is_digit(c) || c == ' ' || c == '-' || c == '+') out = c;
      break;
    case 'X': out = c; break;
    case '!': out = text::upper(c); break;
    case 'A':
      if (is_letter(c)) out = c;
      break;
    case 'N':
      if (is_letter(c) || is_digit(c)) out = c;
      break;
    case 'L': {
      const char u = text::upper(c);
      if (u == 'T' || u == 'Y')
        out = 'T';
      else if (u == 'F' || u == 'N')
        out = 'F';
      break;
    }
    case 'Y': {
      const char u = text::upper(c);
      if (u == 'Y' || u == 'N') out = u;
      break;
    }
    default: break;
  }
  // The @! function applies after the position's own test, so it changes the case of what is
  // stored but not which keys are accepted.
  if (out && functions_.find('!') != std::string::npos) out = text::upper(*out);
  return out;
}

void GetBuffer::blank_all() {
  for (int i = 0; i < width(); ++i)
    if (editable(i)) buf_[static_cast<size_t>(i)] = ' ';
}

// Del: the rest of the run moves left and a blank enters at its end.
void GetBuffer::delete_at(int i) {
  if (!editable(i)) return;
  const int end = run_end(i);
  // Deleting at 0 in "12-34" gives "2 -34": the digits after the literal do not move.
  for (int j = i; j + 1 < end; ++j) buf_[static_cast<size_t>(j)] = buf_[static_cast<size_t>(j + 1)];
  buf_[static_cast<size_t>(end - 1)] = ' ';
}

// Insert mode: the rest of the run moves right; its last character is lost only when
// it is a blank (a full run refuses the character instead).
bool GetBuffer::insert_at(int i, char c) {
  const int end = run_end(i);
  // On the last position of the run nothing has to shift, so the character there is simply
  // replaced. Elsewhere "AB " with X at 1 becomes "AXB", while "ABC" refuses it.
  if (buf_[static_cast<size_t>(end - 1)] != ' ' && end - 1 != i) return false;
  for (int j = end - 1; j > i; --j) buf_[static_cast<size_t>(j)] = buf_[static_cast<size_t>(j - 1)];
  buf_[static_cast<size_t>(i)] = c;
  return true;
}

GetBuffer::Effect GetBuffer::type_char(char c, bool insert) {
  if (!editable(pos_)) return Effect::Refused;
  const auto ch = accept(c, pos_);
  if (!ch) return Effect::Refused;
  // The key has been accepted by now, so a refused first key leaves the old contents in place.
  // With @K the first accepted one clears the field.
  if (pristine_ && functions_.find('K') != std::string::npos) blank_all();
  pristine_ = false;
  // Dates and logicals overwrite even in insert mode.
  if (insert && type_ == Type::Char) {
    if (!insert_at(pos_, *ch)) return Effect::Refused;
  } else {
    buf_[static_cast<size_t>(pos_)] = *ch;
  }
  const int next = next_editable(pos_);
  // No placeholder follows, so the cursor stays on the last one and the caller learns that the
  // field is full.
  if (next < 0) return Effect::Filled;
  move_to(next);
  return Effect::Done;
}

// '.' in a number: the digits typed so far go right-aligned before the point and the
// cursor moves to the first decimal place.
void GetBuffer::point_pressed() {
  const size_t point = tmpl_.find('.');
  std::string digits;
  // In "9999.99" with "12" typed, the buffer "12  .  " becomes "  12.  " and the cursor goes to
  // position 5. A sign is collected with the digits. The caller has already checked that the
  // template has a point.
  for (size_t i = 0; i < point; ++i)
    if (editable(static_cast<int>(i)) && buf_[i] != ' ') digits.push_back(buf_[i]);
  for (int i = static_cast<int>(point) - 1; i >= 0; --i) {
    if (!editable(i)) continue;
    if (!digits.empty()) {
      buf_[static_cast<size_t>(i)] = digits.back();
      digits.pop_back();
    } else {
      buf_[static_cast<size_t>(i)] = ' ';
    }
  }
  const int next = next_editable(static_cast<int>(point));
  // With no decimal place after the point, the cursor goes to the position before it.
  move_to(next >= 0 ? next : static_cast<int>(point) - 1);
}

// Numbers always overwrite: inserting would push digits across the point.
GetBuffer::Effect GetBuffer::type_number_key(char c) {
  const bool starts = is_digit(c) || c == '-' || c == '+' || c == '.';
  if (!starts) return Effect::Refused;
  if (c == '.') {
    if (tmpl_.find('.') == std::string::npos) return Effect::Refused;
    if (pristine_) blank_all();
    pristine_ = false;
    point_pressed();
    return Effect::Done;
  }
  if (!editable(pos_) || !accept(c, pos_)) return Effect::Refused;
  // The first key starts a new number instead of changing a digit of the old one. As the test
  // above comes first, a refused key does not wipe the value.
  if (pristine_) blank_all();
  pristine_ = false;
  buf_[static_cast<size_t>(pos_)] = c;
  const int next = next_editable(pos_);
  if (next < 0) return Effect::Filled;
  move_to(next);
  return Effect::Done;
}

GetBuffer::Effect GetBuffer::key(int code, bool insert) {
  // With an empty template there is no position to move to or write, and the cases below would
  // index an empty buffer.
  if (width() == 0) return is_character_key(code) ? Effect::Refused : Effect::NotMine;
  switch (code) {
    case key::kLeft: {
      const int p = prev_editable(pos_);
      if (p >= 0) move_to(p);
      break;
    }
    case key::kRight: {
      const int n = next_editable(pos_);
      if (n >= 0) move_to(n);
      break;
    }
    case key::kHome: move_to(first_editable()); break;
    case key::kEnd: {
      // End goes to the place after the last non-blank character, or onto that character when no
      // placeholder follows it.
      int last = -1;
      for (int i = 0; i < width(); ++i)
        if (editable(i) && buf_[static_cast<size_t>(i)] != ' ') last = i;
      if (last < 0)
        move_to(first_editable());
      else {
        const int n = next_editable(last);
        move_to(n >= 0 ? n : last);
      }
      break;
    }
    case key::kCtrlLeft: {
      int i = pos_;
      auto blank = [&](int j) { return buf_[static_cast<size_t>(j)] == ' ' || !editable(j); };
      // Skips blanks to the left, then goes on to the first character of the word: in "AB CD"
      // position 4 goes to 3, and 3 goes to 0. Literals are stepped over and do not end a word.
      int p = prev_editable(i);
      while (p >= 0 && blank(p)) p = prev_editable(p);
      while (p >= 0) {
        const int q = prev_editable(p);
        if (q < 0 || blank(q)) break;
        p = q;
      }
      if (p >= 0) move_to(p);
      break;
    }
    case key::kCtrlRight: {
      // Passes the rest of the word, then blanks and literals; when no word follows, the cursor
      // stays.
      int i = pos_;
      while (i < width() && buf_[static_cast<size_t>(i)] != ' ') ++i;
      while (i < width() && (buf_[static_cast<size_t>(i)] == ' ' || !editable(i))) ++i;
      if (i < width()) move_to(i);
      break;
    }
    case key::kBackspace: {
      const int p = prev_editable(pos_);
      if (p < 0) break;
      // The cursor moves first and the deletion happens in the run it lands in, so Backspace at 3
      // in "12-34" gives "1 -34".
      move_to(p);
      delete_at(p);
      break;
    }
    case key::kDel: delete_at(pos_); break;
    case key::kCtrlY:
      // Clears to the end of the whole field, across literals, not just to the end of the run.
      for (int i = pos_; i < width(); ++i)
        if (editable(i)) buf_[static_cast<size_t>(i)] = ' ';
      break;
    case key::kCtrlT: {  // the word and the blanks after it
      const int end = run_end(pos_);
      int n = 0;
      int i = pos_;
      while (i < end && buf_[static_cast<size_t>(i)] != ' ') ++i, ++n;
      while (i < end && buf_[static_cast<size_t>(i)] == ' ') ++i, ++n;
      if (i == end) n = end - pos_;
      // The count is settled beforehand because each deletion pulls the next character under the
      // cursor: "AB  CD" from 0 counts 4 and leaves "CD" with four blanks.
      for (int k = 0; k < n; ++k) delete_at(pos_);
      break;
    }
    default:
      // Keys that are neither editing keys nor characters go back to the caller, and the field
      // still counts as untouched.
      if (!is_character_key(code)) return Effect::NotMine;
      if (type_ == Type::Num) return type_number_key(static_cast<char>(code));
      return type_char(static_cast<char>(code), insert);
  }
  // Editing keys end the untouched state even when they move nothing, so a digit typed after an
  // arrow key changes the number instead of clearing it.
  pristine_ = false;
  return Effect::Done;
}

std::optional<Value> GetBuffer::value() const {
  switch (type_) {
    case Type::Num: {
      const size_t point = tmpl_.find('.');
      std::string whole, frac;
      bool negative = false;
      for (size_t i = 0; i < buf_.size(); ++i) {
        if (!editable(static_cast<int>(i))) continue;
        const char c = buf_[i];
        if (c == '-') negative = true;
        const bool after = point != std::string::npos && i > point;
        // A blank decimal counts as 0 to keep the later digits in place, while blanks before the
        // point are skipped. A minus counts wherever it stands, and an all-blank field gives 0.
        if (after)
          frac.push_back(is_digit(c) ? c : '0');
        else if (is_digit(c))
          whole.push_back(c);
      }
      double n = 0;
      for (char c : whole) n = n * 10 + (c - '0');
      double scale = 0.1;
      for (char c : frac) {
        n += (c - '0') * scale;
        scale /= 10;
      }
      // Adding tenths and hundredths in binary leaves small errors, which rounding to the
      // template's decimals removes. The sign comes after, so rounding sees only the magnitude.
      n = number::round_half_away(n, static_cast<int>(frac.size()));
      if (negative) n = -n;
      return Value::num(n, num_format_.width, num_format_.dec);
    }
    case Type::Date: {
      bool blank = true;
      for (int i = 0; i < width(); ++i)
        if (editable(i) && buf_[static_cast<size_t>(i)] != ' ') blank = false;
      // Blank is tested first because ctod() gives the empty date for unreadable text too. A blank
      // field is a valid empty date; anything else that gives one has no value.
      if (blank) return Value::date(kEmptyDate);
      const DayNumber d = date::ctod(buf_);
      if (d == kEmptyDate) return std::nullopt;
      return Value::date(d);
    }
    case Type::Logic: return Value::logic(buf_[0] == 'T' || buf_[0] == 'Y');
    default: {
      std::string s;
      // With @R the literals are left out, so "12-34" gives "1234"; otherwise they are part of the
      // value.
      if (functions_.find('R') != std::string::npos) {
        for (int i = 0; i < width(); ++i)
          if (editable(i)) s.push_back(buf_[static_cast<size_t>(i)]);
      } else {
        s = buf_;
      }
      s += tail_;
      return memo_ ? Value::memo(std::move(s)) : Value::chr(std::move(s));
    }
  }
}

}  // namespace kova
