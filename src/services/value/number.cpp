// Numbers as the language shows and stores them: ROUND, STR, VAL, stored field texts
// and the display formats of arithmetic results.
#include "services/value/number.h"

#include <algorithm>
#include <cmath>

#include "services/value/decimal.h"
#include "services/value/decimal_digits.h"
#include "services/value/error.h"

namespace kova::number {

namespace {

constexpr int kMaxDecimals = 255;

int16_t clamp_dec(int dec) { return static_cast<int16_t>(std::clamp(dec, 0, kMaxDecimals)); }

NumFormat format_with_decimals(int dec) {
  const int16_t d = clamp_dec(dec);
  return {static_cast<int16_t>(d > 0 ? 10 + 1 + d : 10), d};
}

}  // namespace

double round_half_away(double v, int places) {
  if (!std::isfinite(v) || v == 0) return v;
  const double a = std::fabs(v);
  if (places >= 0 && a < 9007199254740992.0 && a == std::trunc(a)) return v;
  detail::Digits d = detail::shortest_digits(a);
  if (d.count - 1 - d.exp <= places) return v;  // already no more decimals than asked
  detail::round_digits(d, places);
  const double r = detail::digits_to_double(d);
  if (r == 0) return 0.0;  // no negative zero
  return v < 0 ? -r : r;
}

std::string str(double v, int width, int dec) {
  if (width <= 0) return {};
  dec = std::clamp(dec, 0, kMaxDecimals);
  if (!std::isfinite(v)) return std::string(static_cast<size_t>(width), '*');
  detail::FixedText f = detail::to_fixed(v, dec);
  bool drop_zero = false;
  size_t len = (f.negative ? 1 : 0) + f.int_digits.size() + (dec > 0 ? 1 + static_cast<size_t>(dec) : 0);
  // A zero integer part is left out when that alone keeps the number in its width.
  if (len > static_cast<size_t>(width) && dec > 0 && f.int_digits == "0") {
    drop_zero = true;
    --len;
  }
  if (len > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
  std::string out;
  out.reserve(static_cast<size_t>(width));
  out.append(static_cast<size_t>(width) - len, ' ');
  if (f.negative) out.push_back('-');
  if (!drop_zero) out.append(f.int_digits);
  if (dec > 0) {
    out.push_back('.');
    out.append(f.frac_digits);
  }
  return out;
}

std::string str(const Value& n) {
  if (!n.is_num()) throw RuntimeError(ErrorKind::TypeMismatch, "STR(_1)", {n});
  NumFormat f = n.format();
  if (f.width <= 0) f = Value::num(n.number(), f.dec).format();
  return str(n.number(), f.width, f.dec);
}

Value val(std::string_view text) {
  detail::ParsedNumber p = detail::parse_decimal(text, false);
  return Value::num(p.value, p.decimals);
}

double parse_field(std::string_view bytes) { return detail::parse_decimal(bytes, true).value; }

NumFormat sum_format(const Value& a, const Value& b) {
  return format_with_decimals(std::max(a.decimals(), b.decimals()));
}

NumFormat product_format(const Value& a, const Value& b) {
  return format_with_decimals(a.decimals() + b.decimals());
}

NumFormat quotient_format() { return format_with_decimals(2); }

}  // namespace kova::number
