// Numbers as the language shows and stores them: ROUND, STR, VAL, stored field texts
// and the display formats of arithmetic results.
#include "services/value/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "services/value/decimal.h"
#include "services/value/decimal_digits.h"
#include "services/value/error.h"

namespace kova::number {

namespace {

constexpr int kMaxDecimals = 255;
constexpr int kMaxWidth = 65535;  // the longest character value

int16_t clamp_dec(int dec) { return static_cast<int16_t>(std::clamp(dec, 0, kMaxDecimals)); }

NumFormat format_with_decimals(int dec) {
  const int16_t d = clamp_dec(dec);
  return {static_cast<int16_t>(d > 0 ? 10 + 1 + d : 10), d};
}

// STR of a number already scaled to `dec` decimals and rounded: the common case,
// written without intermediate strings.
std::string str_scaled(uint64_t k, bool negative, int width, int dec) {
  char digits[24];
  const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, k).ptr - digits);
  const int int_len = n > dec ? n - dec : 1;  // a zero integer part is written "0"
  int len = (negative ? 1 : 0) + int_len + (dec > 0 ? 1 + dec : 0);
  bool drop_zero = false;
  if (len > width && dec > 0 && n <= dec) {  // the zero gives way when that alone fits
    drop_zero = true;
    --len;
  }
  if (len > width) return std::string(static_cast<size_t>(width), '*');
  std::string out(static_cast<size_t>(width), ' ');
  char* p = out.data() + (width - len);
  if (negative) *p++ = '-';
  if (n > dec) {
    std::memcpy(p, digits, static_cast<size_t>(n - dec));
    p += n - dec;
  } else if (!drop_zero) {
    *p++ = '0';
  }
  if (dec > 0) {
    *p++ = '.';
    const int lead = dec > n ? dec - n : 0;  // zeros between the point and the digits
    std::memset(p, '0', static_cast<size_t>(lead));
    std::memcpy(p + lead, digits + (n - (dec - lead)), static_cast<size_t>(dec - lead));
  }
  return out;
}

}  // namespace

double round_half_away(double v, int places) {
  if (!std::isfinite(v) || v == 0) return v;
  places = std::clamp(places, -400, 400);  // past these every double is settled
  const double a = std::fabs(v);
  if (places >= 0 && a < 9007199254740992.0 && a == std::trunc(a)) return v;
  uint64_t k = 0;
  if (detail::scaled_integer(a, places, k)) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double r = static_cast<double>(k) / kPow10[places];  // one correctly rounded division
    if (r == 0) return 0.0;
    return v < 0 ? -r : r;
  }
  detail::Digits d = detail::shortest_digits(a);
  if (d.count - 1 - d.exp <= places) return v;  // already no more decimals than asked
  detail::round_digits(d, places);
  const double r = detail::digits_to_double(d);
  if (r == 0) return 0.0;  // no negative zero
  return v < 0 ? -r : r;
}

std::string str(double v, int width, int dec) {
  if (width <= 0) return {};
  if (width > kMaxWidth)
    throw RuntimeError(ErrorKind::ExpressionError, "STR(_1,_2,_3)",
                       {Value::num(v), Value::num(width), Value::num(dec)});
  dec = std::clamp(dec, 0, kMaxDecimals);
  if (!std::isfinite(v)) return std::string(static_cast<size_t>(width), '*');
  uint64_t k = 0;
  if (detail::scaled_integer(std::fabs(v), dec, k)) return str_scaled(k, v < 0 && k != 0, width, dec);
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

NumFormat product_format(const Value& a, const Value& b) { return format_with_decimals(a.decimals() + b.decimals()); }

NumFormat quotient_format() { return format_with_decimals(2); }

}  // namespace kova::number
