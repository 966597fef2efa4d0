// Numbers laid into numeric picture templates.
#include "services/value/picture_number.h"

#include "services/value/decimal.h"

namespace kova::picture::detail {

namespace {

bool is_digit_position(char c) { return c == '9' || c == '#' || c == '$' || c == '*'; }

// What a leading position shows where no digit stands: '$' and '*' fill, others blank.
char filler(char c) { return c == '$' || c == '*' ? c : ' '; }

}  // namespace

bool has_digit_positions(std::string_view tmpl) {
  for (char c : tmpl)
    if (is_digit_position(c)) return true;
  return false;
}

std::string format_number(double v, std::string_view tmpl) {
  const size_t point = tmpl.find('.');
  const size_t int_end = point == std::string_view::npos ? tmpl.size() : point;
  int int_positions = 0, frac_positions = 0;
  for (size_t i = 0; i < tmpl.size(); ++i)
    if (is_digit_position(tmpl[i])) ++(i < int_end ? int_positions : frac_positions);

  number::detail::FixedText f = number::detail::to_fixed(v, frac_positions);
  std::string_view digits = f.int_digits;
  size_t needed = digits.size() + (f.negative ? 1 : 0);
  // A zero integer part gives way when the template has no room for it (".99").
  if (needed > static_cast<size_t>(int_positions) && digits == "0") {
    digits = {};
    --needed;
  }

  std::string out(tmpl);
  if (!f.finite || needed > static_cast<size_t>(int_positions)) {
    for (char& c : out)
      if (is_digit_position(c)) c = '*';
    return out;
  }

  // Integer part, right to left; the sign takes the first free position left of the digits.
  size_t next = digits.size();  // digits still to place
  bool sign_pending = f.negative;
  char fill = ' ';
  for (size_t i = int_end; i-- > 0;) {
    const char t = tmpl[i];
    if (is_digit_position(t)) {
      if (next > 0) {
        out[i] = digits[--next];
      } else if (sign_pending) {
        out[i] = '-';
        sign_pending = false;
      } else {
        out[i] = fill = filler(t);
      }
    } else if (t == ',') {
      if (next > 0) {
        out[i] = ',';
      } else if (sign_pending) {
        out[i] = '-';
        sign_pending = false;
      } else {
        // Left of the digits a separator shows the filling of its right-hand neighbour.
        out[i] = fill;
      }
    }
  }

  // Decimals, left to right, into the digit positions after the point.
  size_t k = 0;
  for (size_t i = int_end + 1; i < tmpl.size() && point != std::string_view::npos; ++i)
    if (is_digit_position(tmpl[i])) out[i] = f.frac_digits[k++];
  return out;
}

}  // namespace kova::picture::detail
