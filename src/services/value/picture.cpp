// Pictures: parsing "@" function letters and templates, TRANSFORM, and the plain
// display of values by ? and @ ... SAY.
#include "services/value/picture.h"

#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/number.h"
#include "services/value/picture_number.h"
#include "services/value/text.h"

namespace kova::picture {

namespace {

void to_upper(std::string& s) {
  for (char& c : s) c = text::upper(c);
}

// A text through a template: placeholders take the value's characters ('!' in upper
// case), literals show as they are. Without @R a literal takes the place of the value's
// character at that position; with @R the literals are inserted between them.
std::string format_text(std::string_view value, std::string_view tmpl, bool insert_literals) {
  std::string out;
  out.reserve(tmpl.size());
  // Index of the next character of the value. With @R it advances only on placeholders, so
  // "5551234" through "999-9999" gives "555-1234". Without @R it is reset to the template position
  // at each step, so the '-' swallows the '1' and the result is "555-234 ".
  size_t next = 0;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    const char t = tmpl[i];
    if (!insert_literals) next = i;
    if (is_placeholder(t)) {
      // A value that runs out is padded with blanks and a longer one is cut, so the result is
      // exactly as long as the template.
      const char c = next < value.size() ? value[next] : ' ';
      out.push_back(t == '!' ? text::upper(c) : c);
      ++next;
    } else {
      out.push_back(t);
    }
  }
  return out;
}

std::string format_logic(bool b, std::string_view tmpl) {
  if (tmpl.empty()) return b ? "T" : "F";
  std::string out(tmpl);
  for (char& c : out) {
    // 'Y' has to be tested first because is_placeholder() accepts it too, and it would otherwise
    // turn into T or F. Other characters stay, so ".L." gives ".T." for true.
    if (c == 'Y')
      c = b ? 'Y' : 'N';
    else if (is_placeholder(c))
      c = b ? 'T' : 'F';
  }
  return out;
}

std::string transform_number(const Value& v, const Picture& p) {
  const double n = v.number();
  std::string out;
  // A template without digit positions cannot lay out a number, so the number's STR text is passed
  // through it like a character value.
  if (p.tmpl.empty() || !detail::has_digit_positions(p.tmpl)) {
    out = number::str(v);
    if (!p.tmpl.empty()) out = format_text(out, p.tmpl, p.has('R'));
  } else {
    out = detail::format_number(n, p.tmpl);
  }
  // The test is on the unrounded value: 0.001 is not blanked even if the template shows it as
  // zero. The blanks keep the formatted width.
  if (p.has('Z') && n == 0) return std::string(out.size(), ' ');
  if (p.has('B')) {
    const size_t first = out.find_first_not_of(' ');
    // Leading blanks move to the end, so the width stays the same: "   12.50" becomes "12.50   ".
    if (first != std::string::npos && first > 0) out = out.substr(first) + std::string(first, ' ');
  }
  return out;
}

}  // namespace

bool is_placeholder(char c) {
  switch (c) {
    case '9':
    case '#':
    case 'X':
    case '!':
    case 'A':
    case 'N':
    case 'L':
    case 'Y': return true;
    default: return false;
  }
}

// For example, "@S10 XXX" yields the function S, a scroll width of 10 and the template "XXX".
// Without a leading '@' the whole text is the template.
Picture parse(std::string_view pic) {
  Picture p;
  if (pic.empty() || pic[0] != '@') {
    p.tmpl = std::string(pic);
    return p;
  }
  // "@" letters up to the first blank; the template follows that blank.
  size_t i = 1;
  while (i < pic.size() && pic[i] != ' ') {
    const char f = text::upper(pic[i++]);
    p.functions.push_back(f);
    if (f == 'S') {
      int n = 0;
      while (i < pic.size() && pic[i] >= '0' && pic[i] <= '9') {
        // Growth stops once n reaches 100000, so it stays below a million and cannot overflow. The
        // remaining digits are still consumed, or they would be taken for function letters.
        if (n < 100000) n = n * 10 + (pic[i] - '0');
        ++i;
      }
      p.scroll_width = n;
    }
  }
  // Just one blank is skipped; further blanks belong to the template.
  if (i < pic.size()) p.tmpl = std::string(pic.substr(i + 1));
  return p;
}

std::string transform(const Value& v, std::string_view pic) {
  const Picture p = parse(pic);
  std::string out;
  switch (v.type()) {
    case Type::Char:
    case Type::Memo: out = p.tmpl.empty() ? v.text() : format_text(v.text(), p.tmpl, p.has('R')); break;
    // Returns directly, so the '!' step at the end does not apply to numbers.
    case Type::Num: return transform_number(v, p);
    case Type::Date:
      if (p.has('Z') && v.day() == kEmptyDate) return std::string(p.tmpl.empty() ? 8 : p.tmpl.size(), ' ');
      out = date::dtoc(v.day());
      // Literals overwrite here even with @R, so "03/15/93" through "99-99-99" gives "03-15-93".
      if (!p.tmpl.empty()) out = format_text(out, p.tmpl, false);
      break;
    case Type::Logic: out = format_logic(v.truth(), p.tmpl); break;
    case Type::Nil: return {};
    case Type::Array:
      throw RuntimeError(ErrorKind::ExpressionError, "TRANSFORM(_1,_2)", {v, Value::chr(std::string(pic))});
  }
  if (p.has('!')) to_upper(out);
  return out;
}

// Unlike transform(), this gives NIL and arrays a fixed text instead of an empty string or an
// error.
std::string display(const Value& v, bool say_form) {
  switch (v.type()) {
    case Type::Char:
    case Type::Memo: return v.text();
    case Type::Num: return number::str(v);
    case Type::Date: return date::dtoc(v.day());
    case Type::Logic:
      if (say_form) return v.truth() ? "T" : "F";
      return v.truth() ? ".T." : ".F.";
    case Type::Nil: return "NIL";
    case Type::Array: return "{...}";
  }
  return {};
}

}  // namespace kova::picture
