// Value: structural equality and shared arrays.
#include "services/value/value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kova {
namespace {

// Tests what same_value counts as equal and how arrays behave when copied. Type and content
// decide, so text and memo with the same characters differ, while arrays are compared element by
// element.
TEST(Value, SameValue) {
  EXPECT_TRUE(same_value(Value(), Value()));
  EXPECT_TRUE(same_value(Value::chr("AB "), Value::chr("AB ")));
  EXPECT_FALSE(same_value(Value::chr("AB "), Value::chr("AB")));
  EXPECT_FALSE(same_value(Value::chr("AB"), Value::memo("AB")));
  // Width and decimals are display data and don't take part in the comparison.
  EXPECT_TRUE(same_value(Value::num(2, 10, 0), Value::num(2, 7, 2)));
  // NaN must match itself here, though == on doubles says otherwise.
  EXPECT_TRUE(same_value(Value::num(std::nan("")), Value::num(std::nan(""))));
  EXPECT_FALSE(same_value(Value::num(1), Value::logic(true)));
  EXPECT_FALSE(same_value(Value::date(5), Value::date(6)));
  EXPECT_FALSE(same_value(Value::logic(false), Value()));

  Value a = Value::array(2);
  Value b = Value::array(2);
  EXPECT_TRUE(same_value(a, b));
  a.elements()[0] = Value::chr("X");
  EXPECT_FALSE(same_value(a, b));
  b.elements()[0] = Value::chr("X");
  EXPECT_TRUE(same_value(a, b));
}

TEST(Value, ArraysAreShared) {
  Value a = Value::array(1);
  // Copying the Value copies a handle to the same elements, so the write through b shows in a.
  Value b = a;
  b.elements()[0] = Value::num(5);
  EXPECT_TRUE(same_value(a.elements()[0], Value::num(5)));
}

TEST(Value, SelfHoldingArraysDoNotRecurseForever) {
  Value a = Value::array(1);
  Value b = Value::array(1);
  a.elements()[0] = a;
  b.elements()[0] = b;
  EXPECT_TRUE(same_value(a, a));
  EXPECT_FALSE(same_value(a, b));
  a.elements()[0] = Value();  // break the cycles so the arrays are freed
  b.elements()[0] = Value();
}

}  // namespace
}  // namespace kova
