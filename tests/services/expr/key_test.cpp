// Index keys: eval_to_key gives the same bytes as eval for text, copies plain
// character fields raw, and encodes dates and numbers so that bytes sort as values.
#include "expr_fixture.h"

#include <algorithm>
#include <vector>

namespace kova::test {
namespace {

// Compiles an expression, has it write its index key and returns the bytes, with the type on
// request. The output string starts out filled, so each comparison also shows that eval_to_key
// replaces old content instead of appending to it. The tests set fields and variables first,
// because a key is read through the same context as a value.
std::string key(ExprContext& ctx, const std::string& text, Type* type = nullptr) {
  std::string out = "stale";
  Type ty = Expression::compile(text).eval_to_key(ctx, out);
  if (type) *type = ty;
  return out;
}

TEST_F(ExprTest, TextKeysMatchEvaluation) {
  fields.set(1, "NAME", "SMITH");
  fields.set(1, "PHONE", "555-1234");
  vars.set("PREFIX", Value::chr("P:"));
  vars.set("XK", Value::chr("NAME+PHONE"));
  // The rows mix bare fields with computed text and a macro that expands to NAME+PHONE. The memo
  // field reports Type::Char here, though its type letter is M.
  for (const char* text : {"NAME", "A->NAME", "RIGHT(space(4)+RTRIM(PHONE),4)", "NAME+PHONE", "PREFIX+NAME",
                           "UPPER(NAME)+\"|\"", "\"AB  \" - NAME", "HELP_NOTE", "IIF(.T., NAME, PHONE)", "&XK"}) {
    Type t;
    EXPECT_EQ(key(ctx, text, &t), eval(text).text()) << text;
    EXPECT_EQ(t, Type::Char) << text;
  }
}

TEST_F(ExprTest, DateLogicalAndNumberKeys) {
  fields.set(2, "PROMISED", "20240320");
  fields.set(2, "TAXABLE", "F");
  fields.select(2);
  Type t;
  EXPECT_EQ(key(ctx, "PROMISED", &t), "20240320");
  EXPECT_EQ(t, Type::Date);
  EXPECT_EQ(key(ctx, "CTOD(\"\")"), "        ");
  EXPECT_EQ(key(ctx, "TAXABLE", &t), "F");
  EXPECT_EQ(t, Type::Logic);
  EXPECT_EQ(key(ctx, "NIL", &t), "");
  EXPECT_EQ(t, Type::Nil);

  // Listed in ascending order, so the keys must come out sorted too. Each key must also decode to
  // exactly the number it was made from.
  std::vector<double> numbers = {-1e300, -1000.5, -2, -0.25, 0, 0.25, 1, 2, 999999, 1e300};
  std::vector<std::string> keys;
  for (double d : numbers) {
    vars.set("N", Value::num(d, 2));
    keys.push_back(key(ctx, "N", &t));
    EXPECT_EQ(t, Type::Num);
    EXPECT_EQ(number_from_key(keys.back()), d);
  }
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // The two zeros compare equal but differ in their sign bit, so they need one common key.
  EXPECT_EQ(number_key(-0.0), number_key(0.0));
}

TEST_F(ExprTest, AnEmptyExpressionIsNil) {
  const Expression none;
  std::string out = "x";
  EXPECT_TRUE(none.eval(ctx).is_nil());
  EXPECT_EQ(none.eval_to_key(ctx, out), Type::Nil);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(none.uses_macros());
}

TEST_F(ExprTest, KeyErrorsStillReachTheHandler) {
  errors.set_handler([](const RuntimeError&) { return ErrorOutcome::substitute(Value::chr("??")); });
  // The substitute stands for the failed operation only: here that is the whole key, while in the
  // next line "x" is still appended.
  EXPECT_EQ(key(ctx, "NAME + 1"), "??");
  EXPECT_EQ(key(ctx, "NOSUCH + \"x\""), "??x");
}

}  // namespace
}  // namespace kova::test
