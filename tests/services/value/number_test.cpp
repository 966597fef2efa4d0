// STR, VAL, ROUND, stored numeric field texts and the display formats of numbers.
#include "services/value/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/value/error.h"

namespace kova::number {
namespace {

// Fixes the exact texts and doubles that the number functions give, so that a change in rounding,
// padding or width shows as a failed row. str writes a double at a given width, or a Value by the
// width and decimals it carries; val and parse_field read text back; round_half_away and the
// format functions settle the digits. The table loops print the input with a failure, so it names
// its row.
struct StrCase {
  double v;
  int width, dec;
  const char* expected;
};

TEST(Str, CustomaryResults) {
  // Rounding comes before the fit is judged: 99.995 becomes 100.00 and needs all six places. A
  // text that still doesn't fit once its leading zero is dropped turns wholly into asterisks:
  // 10.99 takes five characters, so width 4 gives four asterisks and not a shortened number.
  const StrCase cases[] = {
      {123.456, 7, 2, " 123.46"},
      {-1.5, 5, 1, " -1.5"},
      {2.5, 3, 0, "  3"},
      {-2.5, 3, 0, " -3"},
      {-0.5, 4, 0, "  -1"},
      {123456, 5, 0, "*****"},
      {10.99, 4, 2, "****"},
      {1234567.891, 10, 2, "1234567.89"},
      {10.99, 10, 2, "     10.99"},
      {10.99, 10, 0, "        11"},
      {0.0625, 7, 5, "0.06250"},
      {1, 7, 0, "      1"},
      {0.5, 3, 2, ".50"},  // the zero gives way when it does not fit
      {0.5, 4, 2, "0.50"},
      {-0.5, 4, 2, "-.50"},
      {-0.001, 5, 2, " 0.00"},  // no negative zero
      {-0.004, 5, 2, " 0.00"},
      {-0.005, 5, 2, "-0.01"},
      {2.675, 5, 2, " 2.68"},  // rounded on the shortest decimal form
      {1.005, 5, 2, " 1.01"},
      {0.1 + 0.2, 5, 2, " 0.30"},
      {99.995, 6, 2, "100.00"},
      {9.96, 4, 1, "10.0"},
      {0, 3, 0, "  0"},
      {0, 5, 2, " 0.00"},
      {-0.0, 3, 0, "  0"},
      {1e20, 21, 0, "100000000000000000000"},
      {1e20, 20, 0, "********************"},
      {123456789012.0, 15, 2, "123456789012.00"},
      {1.0 / 3.0, 12, 10, "0.3333333333"},
      {5, 0, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(str(c.v, c.width, c.dec), c.expected) << c.v << " " << c.width << "," << c.dec;
}

TEST(Str, NonFiniteNumbersShowAsterisks) {
  EXPECT_EQ(str(std::numeric_limits<double>::infinity(), 4, 0), "****");
  EXPECT_EQ(str(std::nan(""), 6, 2), "******");
}

TEST(Str, WidthBeyondTheLongestText) {
  EXPECT_EQ(str(1, 65535, 0).size(), 65535u);
  try {
    str(1, 65536, 0);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::ExpressionError);
    EXPECT_EQ(e.model(), "STR(_1,_2,_3)");
  }
}

TEST(Str, OwnDisplayFormat) {
  EXPECT_EQ(str(Value::num(5)), "         5");
  EXPECT_EQ(str(Value::num(10.99, 10, 2)), "     10.99");
  EXPECT_EQ(str(Value::num(0.0625, 7, 5)), "0.06250");
  EXPECT_EQ(str(Value::num(230, 7, 0)), "    230");
  EXPECT_EQ(str(Value::num(2.5, 1)), "         2.5");
  // An undecided width takes the customary one.
  EXPECT_EQ(str(Value::num(42, 0, 0)), "        42");
  EXPECT_THROW(str(Value::chr("5")), RuntimeError);
}

TEST(ValueNum, CustomaryDisplayWidths) {
  struct Case {
    double v;
    int dec, width;
  };
  // The whole part gets 10 places, or 20 when digits and sign need more than 10. Decimals add
  // their count and one for the point, so 12.5 with two decimals is 10 + 1 + 2 = 13.
  const Case cases[] = {
      {5, 0, 10},
      {9999999999.0, 0, 10},
      {10000000000.0, 0, 20},
      {-999999999.0, 0, 10},
      {-1234567890.0, 0, 20},  // its sign would not fit in 10
      {2.5, 1, 12},
      {12.5, 2, 13},
      {0, 0, 10},
  };
  for (const auto& c : cases) {
    Value v = Value::num(c.v, c.dec);
    EXPECT_EQ(v.width(), c.width) << c.v;
    EXPECT_EQ(v.decimals(), c.dec) << c.v;
  }
  EXPECT_EQ(str(Value::num(-1234567890.0)).find('*'), std::string::npos);
}

TEST(Val, CustomaryResults) {
  struct Case {
    const char* text;
    double v;
    int dec;
  };
  // Reading stops at the first character that can't continue the number, so 1e3 gives 1. The
  // decimals count the digits read after the point, trailing zeros included: 12.50 gives 2.
  const Case cases[] = {
      {"123", 123, 0},
      {"  12.50", 12.5, 2},
      {"-3", -3, 0},
      {".5", 0.5, 1},
      {"12abc", 12, 0},
      {"1,234", 1, 0},
      {"1 2", 1, 0},
      {"abc", 0, 0},
      {"", 0, 0},
      {"   ", 0, 0},
      {"1e3", 1, 0},
      {"+7", 7, 0},
      {"-", 0, 0},
      {".", 0, 0},
      {"-.25", -0.25, 2},
      {"123456789", 123456789, 0},
      {"0.1", 0.1, 1},
      {"1234567890123456789.5", 1234567890123456789.5, 1},  // past the exact fast path
      {"0.00000000000000000000000001", 1e-26, 26},
  };
  for (const auto& c : cases) {
    Value v = val(c.text);
    ASSERT_TRUE(v.is_num());
    EXPECT_EQ(v.number(), c.v) << '"' << c.text << '"';
    EXPECT_EQ(v.decimals(), c.dec) << '"' << c.text << '"';
  }
  // -0.0 == 0.0 holds, so only the sign bit can show a negative zero.
  EXPECT_EQ(std::signbit(val("-0").number()), false);
}

TEST(Val, NextLogNumber) {
  // LTRIM(STR(VAL("123456789") + 1))
  Value n = val("123456789");
  double next = n.number() + 1;
  Value sum = Value::num(next, sum_format(n, Value::num(1)).dec);
  std::string s = str(sum);
  EXPECT_EQ(s.substr(s.find_first_not_of(' ')), "123456790");
}

TEST(ParseField, StoredTexts) {
  struct Case {
    const char* bytes;
    double v;
  };
  // Blank and asterisk-filled fields both read as 0, so a number that overflowed its field can't
  // be recovered from the text.
  const Case cases[] = {
      {"     10.99", 10.99}, {"    -12.50", -12.5}, {"          ", 0}, {"**********", 0}, {"       230", 230}, {"", 0},
      {"  1.5xyz", 1.5},     {"0000012", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_field(c.bytes), c.v) << '"' << c.bytes << '"';
  // The length is given because the leading NUL bytes would end a C string at once; they are
  // skipped like blanks.
  EXPECT_EQ(parse_field(std::string_view("\0\0\0 42", 6)), 42);
  // Every value STR writes reads back as the same double.
  for (double d : {0.1, 2.68, 1234567.89, -0.07, 99999.999})
    EXPECT_EQ(parse_field(str(d, 12, 3)), round_half_away(d, 3));
}

TEST(Round, HalfAwayFromZero) {
  struct Case {
    double v;
    int places;
    double expected;
  };
  // Negative places round left of the point: at -2, 49 gives 0 and 50 gives 100. The extreme
  // places catch scaling by a power of ten that a double can't hold, such as 10^400.
  const Case cases[] = {
      {2.5, 0, 3},
      {-2.5, 0, -3},
      {2.675, 2, 2.68},
      {1.005, 2, 1.01},
      {1234.567, 2, 1234.57},
      {1234.567, -2, 1200},
      {1250, -2, 1300},
      {-1250, -2, -1300},
      {49, -2, 0},
      {50, -2, 100},
      {0.125, 2, 0.13},
      {-0.004, 2, 0},
      {7, 2, 7},
      {9.999, 2, 10},
      {1e300, 2, 1e300},
      {0.1 + 0.2, 2, 0.3},
      {1e300, -2147483647 - 1, 0},
      {0.1, 2147483647, 0.1},
      {5e-324, 400, 5e-324},
  };
  for (const auto& c : cases) EXPECT_EQ(round_half_away(c.v, c.places), c.expected) << c.v << " at " << c.places;
  EXPECT_FALSE(std::signbit(round_half_away(-0.004, 2)));
  EXPECT_TRUE(std::isnan(round_half_away(std::nan(""), 2)));
}

// A sum keeps the larger count of decimals, while a product adds them: 2 + 5 = 7. The expected
// widths are 10 places plus, with decimals, the point and those digits: 10 + 1 + 7 = 18 for the
// product.
TEST(Formats, ArithmeticResults) {
  const Value price = Value::num(10.99, 10, 2);
  const Value qty = Value::num(3, 7, 0);
  const Value rate = Value::num(0.0625, 7, 5);
  EXPECT_EQ(sum_format(price, qty).dec, 2);
  EXPECT_EQ(sum_format(price, qty).width, 13);
  EXPECT_EQ(sum_format(qty, qty).width, 10);
  EXPECT_EQ(sum_format(qty, qty).dec, 0);
  EXPECT_EQ(product_format(price, rate).dec, 7);
  EXPECT_EQ(product_format(price, rate).width, 18);
  EXPECT_EQ(quotient_format().dec, 2);
  EXPECT_EQ(quotient_format().width, 13);
}

}  // namespace
}  // namespace kova::number
