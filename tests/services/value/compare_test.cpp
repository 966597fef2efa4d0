// Comparison with SET EXACT OFF and ON, ==, and the type rules.
#include "services/value/compare.h"

#include <gtest/gtest.h>

#include "services/value/date.h"
#include "services/value/error.h"

namespace kova::compare {
namespace {

// Checks how values are ordered and matched. compare returns a sign and equal a truth value, both
// taking the SET EXACT state as their last argument; exactly_equal takes no such flag. Text is
// tried with the flag off and on, then the other types, and last the pairs that may not be
// compared, which throw a RuntimeError.
Value c(const char* s) { return Value::chr(s); }

TEST(Compare, TextWithExactOff) {
  struct Case {
    const char* a;
    const char* b;
    bool eq, exactly;
  };
  // With exact off the comparison ends where the right text ends. "ABC" therefore equals "AB" and
  // "", but "AB" does not equal "ABC", and "ABC" does not equal "ABC  " with its two extra blanks.
  const Case cases[] = {
      {"ABC", "AB", true, false},     {"AB", "ABC", false, false},  {"ABC", "", true, false},
      {"", "ABC", false, false},      {"", "", true, true},         {"ABC  ", "ABC", true, false},
      {"ABC", "ABC  ", false, false}, {"abc", "ABC", false, false}, {"ABC", "ABC", true, true},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(equal(c(k.a), c(k.b), false), k.eq) << '"' << k.a << "\" = \"" << k.b << '"';
    EXPECT_EQ(exactly_equal(c(k.a), c(k.b)), k.exactly) << '"' << k.a << "\" == \"" << k.b << '"';
  }
  EXPECT_EQ(compare(c("ABC"), c("AB"), false), 0);  // so "ABC" > "AB" is .F., >= .T.
  // The left text runs out first here, which makes it the smaller one.
  EXPECT_LT(compare(c("AB"), c("ABC"), false), 0);
  // The first differing byte decides before any length does.
  EXPECT_GT(compare(c("B"), c("ABC"), false), 0);
  EXPECT_LT(compare(c("A"), c("a"), false), 0);
  EXPECT_LT(compare(c(" "), c("0"), false), 0);
  EXPECT_LT(compare(c("z"), Value::chr("\x80"), false), 0);  // bytes above 127 sort last
  // Memo and character values compare as the same kind of text.
  EXPECT_TRUE(equal(Value::memo("ABC"), c("AB"), false));
}

TEST(Compare, TextWithExactOn) {
  // With exact on, trailing blanks are ignored on either side, but other missing characters count.
  EXPECT_TRUE(equal(c("ABC  "), c("ABC"), true));
  EXPECT_TRUE(equal(c("ABC"), c("ABC  "), true));
  EXPECT_FALSE(equal(c("ABC"), c("AB"), true));
  EXPECT_FALSE(equal(c("ABC"), c(""), true));
  EXPECT_GT(compare(c("ABC"), c("AB"), true), 0);
}

TEST(Compare, OtherTypes) {
  EXPECT_LT(compare(Value::num(2), Value::num(10), false), 0);
  // The same number given with different decimals is still equal.
  EXPECT_TRUE(equal(Value::num(3, 10, 0), Value::num(3, 10, 2), false));
  EXPECT_TRUE(exactly_equal(Value::num(0.5), Value::num(0.5, 1)));
  const Value empty = Value::date(kEmptyDate);
  const Value today = Value::date(date::from_ymd(2024, 3, 15));
  EXPECT_LT(compare(empty, today, false), 0);  // DATE() >= CTOD("") is .T.
  EXPECT_GT(compare(today, Value::date(date::from_ymd(2024, 3, 14)), false), 0);
  EXPECT_TRUE(equal(empty, Value::date(kEmptyDate), false));
  EXPECT_TRUE(equal(Value::logic(true), Value::logic(true), false));
  EXPECT_FALSE(equal(Value::logic(true), Value::logic(false), false));
  EXPECT_TRUE(equal(Value(), Value(), false));
  const Value a = Value::array(2);
  // Arrays are equal by identity: a is the same array as itself, while a new one of the same size
  // is another.
  EXPECT_TRUE(exactly_equal(a, a));
  EXPECT_FALSE(equal(a, Value::array(2), false));
}

TEST(Compare, DifferentTypesAreATypeMismatch) {
  const std::pair<Value, Value> pairs[] = {
      {Value::num(1), c("1")},
      {Value::date(5), Value::num(5)},
      {Value::logic(true), c("T")},
      {Value(), Value::num(0)},
  };
  for (const auto& [a, b] : pairs) {
    try {
      compare(a, b, false);
      ADD_FAILURE() << "no error for " << a.type_letter() << " and " << b.type_letter();
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch);
      // The error carries both operands, left one first, so a handler can look at them.
      ASSERT_EQ(e.operands().size(), 2u);
      EXPECT_EQ(e.operands()[0].type(), a.type());
    }
    EXPECT_THROW(exactly_equal(a, b), RuntimeError);
  }
  // Arrays can be tested for equality, as above, but have no order, even among themselves.
  EXPECT_THROW(compare(Value::array(1), Value::array(1), false), RuntimeError);
}

}  // namespace
}  // namespace kova::compare
