// The shortest decimal form of a double, rounded half away from zero, and a fast
// reader of decimal texts. These run per record in index builds: no locale, no
// allocation beyond the result strings in the common cases.
#include "services/value/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "services/value/decimal_digits.h"

namespace kova::number::detail {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// The scaled value must stay clear of a half by more than the error of the double
// (its shortest form and the scaling each move it by at most about one unit in the
// last place); near a half the caller takes the exact way.
bool scaled_integer(double a, int places, uint64_t& k) {
  if (places < 0 || places > 15) return false;
  const double t = a * kPow10[places];
  if (!(t < 1125899906842624.0)) return false;  // 2^50: the fraction still has bits
  const double whole = std::floor(t);
  const double frac = t - whole;
  if (std::fabs(frac - 0.5) <= t * 1e-15) return false;
  k = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
  return true;
}

FixedText to_fixed(double v, int places) {
  FixedText out;
  if (places < 0) places = 0;
  if (!std::isfinite(v)) {
    out.finite = false;
    return out;
  }
  const double a = std::fabs(v);
  // Whole numbers below 2^53 need no rounding: write the integer directly.
  if (a < 9007199254740992.0 && a == std::trunc(a)) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(a));
    out.int_digits.assign(buf, r.ptr);
    out.frac_digits.assign(static_cast<size_t>(places), '0');
    out.negative = v < 0 && a != 0;
    return out;
  }
  uint64_t k = 0;
  if (scaled_integer(a, places, k)) {
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf, k).ptr;
    const size_t len = static_cast<size_t>(end - buf);
    const size_t p = static_cast<size_t>(places);
    if (len > p) {
      out.int_digits.assign(buf, len - p);
      out.frac_digits.assign(buf + (len - p), p);
    } else {
      out.int_digits = "0";
      out.frac_digits.assign(p - len, '0');
      out.frac_digits.append(buf, len);
    }
    out.negative = v < 0 && k != 0;
    return out;
  }
  Digits d = shortest_digits(a);
  round_digits(d, places);
  if (d.count == 0) {
    out.int_digits = "0";
    out.frac_digits.assign(static_cast<size_t>(places), '0');
    return out;
  }
  auto digit_at = [&](int i) { return i >= 0 && i < d.count ? d.digit[i] : '0'; };
  if (d.exp < 0) {
    out.int_digits = "0";
  } else {
    out.int_digits.resize(static_cast<size_t>(d.exp) + 1);
    for (int i = 0; i <= d.exp; ++i) out.int_digits[static_cast<size_t>(i)] = digit_at(i);
  }
  out.frac_digits.resize(static_cast<size_t>(places));
  for (int j = 1; j <= places; ++j) out.frac_digits[static_cast<size_t>(j - 1)] = digit_at(d.exp + j);
  out.negative = v < 0;
  return out;
}

Digits shortest_digits(double a) {
  Digits d;
  if (a == 0 || !std::isfinite(a)) return d;
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  const char* p = buf;
  const char* end = r.ptr;
  while (p < end && *p != 'e') {
    if (*p != '.' && d.count < static_cast<int>(sizeof d.digit)) d.digit[d.count++] = *p;
    ++p;
  }
  int exp = 0;
  if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, exp);
  d.exp = exp;
  return d;
}

void round_digits(Digits& d, int places) {
  const int keep = d.exp + places + 1;  // digits that stay
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    return;
  }
  const bool up = d.digit[keep] >= '5';
  d.count = keep;
  if (!up) {
    while (d.count > 0 && d.digit[d.count - 1] == '0') --d.count;
    return;
  }
  int i = keep - 1;
  while (i >= 0 && d.digit[i] == '9') --i;
  if (i < 0) {
    // All nines (or nothing kept): the value becomes one unit of the next place up.
    d.digit[0] = '1';
    d.count = 1;
    d.exp += 1;
    return;
  }
  d.digit[i] += 1;
  d.count = i + 1;
}

double digits_to_double(const Digits& d) {
  if (d.count == 0) return 0;
  char buf[48];
  char* p = buf;
  *p++ = d.digit[0];
  if (d.count > 1) {
    *p++ = '.';
    std::memcpy(p, d.digit + 1, static_cast<size_t>(d.count - 1));
    p += d.count - 1;
  }
  *p++ = 'e';
  p = std::to_chars(p, buf + sizeof buf, d.exp).ptr;
  double out = 0;
  std::from_chars(buf, p, out, std::chars_format::scientific);
  return out;
}

ParsedNumber parse_decimal(std::string_view text, bool skip_nuls) {
  ParsedNumber out;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || (skip_nuls && text[i] == '\0'))) ++i;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const size_t int_start = i;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  const size_t int_end = i;
  size_t frac_start = i, frac_end = i;
  if (i < n && text[i] == '.') {
    frac_start = ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    frac_end = i;
  }
  out.decimals = static_cast<int>(frac_end - frac_start);
  if (int_start == int_end && frac_start == frac_end) return out;

  // Exact fast path: a mantissa below 2^53 divided by an exact power of ten is
  // correctly rounded by one IEEE division.
  uint64_t m = 0;
  int significant = 0;
  auto take = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
      if (significant > 0 || text[k] != '0') ++significant;
      if (significant <= 15) m = m * 10 + static_cast<uint64_t>(text[k] - '0');
    }
  };
  take(int_start, int_end);
  take(frac_start, frac_end);
  double value;
  if (significant <= 15 && out.decimals <= 22) {
    value = static_cast<double>(m) / kPow10[out.decimals];
  } else {
    std::string s;
    s.reserve(int_end - int_start + frac_end - frac_start + 3);
    s.append(int_start == int_end ? std::string_view("0") : text.substr(int_start, int_end - int_start));
    s.push_back('.');
    s.append(frac_start == frac_end ? std::string_view("0") : text.substr(frac_start, frac_end - frac_start));
    value = 0;
    std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
  }
  out.value = negative && value != 0 ? -value : value;
  return out;
}

}  // namespace kova::number::detail
