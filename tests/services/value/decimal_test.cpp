// The fast scaled rounding of fixed-point texts agrees with rounding the shortest
// decimal form, including values that sit on or next to a half.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "services/value/decimal.h"
#include "services/value/decimal_digits.h"
#include "services/value/number.h"

namespace kova::number::detail {
namespace {

// Reference: round the shortest digits, then write them out.
std::string reference(double v, int places) {
  // Works on the absolute value; the sign is put back at the end, once it is known whether any
  // digit is left.
  Digits d = shortest_digits(std::fabs(v));
  round_digits(d, places);
  std::string int_part, frac;
  // Gives '0' for positions outside the stored digits, which fills in zeros on either side of
  // them.
  auto at = [&](int i) { return i >= 0 && i < d.count ? d.digit[i] : '0'; };
  if (d.count == 0 || d.exp < 0)
    int_part = "0";
  else
    for (int i = 0; i <= d.exp; ++i) int_part += at(i);
  // exp is the place of the first digit, so decimal k sits at exp + k. For 0.05 the only digit is
  // '5' with exp -2: k = 1 asks for index -1 and gets '0', k = 2 gets '5'.
  for (int k = 1; k <= places; ++k) frac += d.count == 0 ? '0' : at(d.exp + k);
  // A negative value that rounds away to nothing is written without a minus sign.
  const bool neg = v < 0 && d.count != 0;
  return (neg ? "-" : "") + int_part + "." + frac;
}

// Puts the result of to_fixed in the same layout as reference, with the point even at 0 places, so
// the two texts can be compared directly.
std::string written(double v, int places) {
  FixedText f = to_fixed(v, places);
  return (f.negative ? "-" : "") + f.int_digits + "." + f.frac_digits;
}

TEST(Decimal, FastRoundingAgreesWithShortestForm) {
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 rng(12345);
  std::uniform_int_distribution<int64_t> cents(-100000000, 100000000);
  std::uniform_real_distribution<double> any(-1e9, 1e9);
  for (int i = 0; i < 40000; ++i) {
    const int places = i % 7;
    // Values at and just beside a half of the last kept place, and arbitrary ones.
    const double half = (static_cast<double>(cents(rng)) + 0.5) / std::pow(10.0, places);
    // For example 12 at one place gives a half of 1.25, which rounds to 1.3, while its lower
    // neighbour must give 1.2.
    for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), any(rng),
                     static_cast<double>(cents(rng)) / 1000.0})
      ASSERT_EQ(written(v, places), reference(v, places)) << v << " at " << places;
  }
}

TEST(Decimal, StrAgreesWithShortestForm) {
  std::mt19937_64 rng(99);
  std::uniform_int_distribution<int64_t> cents(-100000000, 100000000);
  for (int i = 0; i < 30000; ++i) {
    const int places = i % 5;
    const double half = (static_cast<double>(cents(rng)) + 0.5) / std::pow(10.0, places);
    for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), half / 7}) {
      std::string expected = reference(v, places);
      if (places == 0) expected.pop_back();  // no point without decimals
      // 24 columns leave room for the largest value; the leading blanks are cut off before
      // comparing.
      const std::string s = str(v, 24, places);
      ASSERT_EQ(s.substr(s.find_first_not_of(' ')), expected) << v << " at " << places;
    }
  }
}

TEST(Decimal, FastRoundAgreesWithShortestForm) {
  std::mt19937_64 rng(777);
  std::uniform_int_distribution<int64_t> cents(-100000000, 100000000);
  for (int i = 0; i < 30000; ++i) {
    const int places = i % 6;
    const double half = (static_cast<double>(cents(rng)) + 0.5) / std::pow(10.0, places);
    // The factor 1.0625 moves the value off the half and gives it more digits.
    for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), half * 1.0625}) {
      Digits d = shortest_digits(std::fabs(v));
      round_digits(d, places);
      // Rounding works on the absolute value, so the sign is copied back from v.
      const double expected = d.count == 0 ? 0.0 : std::copysign(digits_to_double(d), v);
      ASSERT_EQ(round_half_away(v, places), expected) << v << " at " << places;
    }
  }
}

TEST(Decimal, ExtremeMagnitudes) {
  // 4503599627370495.5 is 2^52 - 0.5, the last double with a fraction; from 2^52 on they are whole
  // numbers. Scaling 1.7e308 by a power of ten would overflow, so large values test that case too.
  for (double v : {1e-300, 5e-3, 0.05, 0.5, 9.5, 1e15 + 0.5, 4503599627370495.5, 1e22, 1.7e308}) {
    for (int places : {0, 1, 2, 5, 16, 20})
      EXPECT_EQ(written(v, places), reference(v, places)) << v << " at " << places;
  }
}

}  // namespace
}  // namespace kova::number::detail
