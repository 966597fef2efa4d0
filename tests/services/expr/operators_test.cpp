// Operators on values: arithmetic with display widths, text and date arithmetic,
// comparisons with exact OFF and ON, $ and the logical operators.
#include "expr_fixture.h"

namespace kova::test {
namespace {

// Evaluates operators on literals and compares the shown result, the truth value or the error.
// Results carry a display width and decimals along with the value, so the arithmetic rows check
// both. Mismatched operands raise an error that holds the operation's model and its operands. Text
// comparisons depend on ctx.exact, which is read at evaluation, so the same rows are run under
// both settings.
TEST_F(ExprTest, ArithmeticAndDisplayWidths) {
  // Whole numbers take 10 places. A sum keeps the larger count of decimals, a product adds them up
  // (1 + 2 = 3 for 1.875), and division and powers show two here. The zero from 2 ^ 0.5 * 0 still
  // passes its decimals on, giving 3.00. % takes the sign of the left operand, and a leading minus
  // binds tighter than **, so -2 ** 2 is 4.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"2 + 3 * 4", "        14 N"},
      {"1.5 + 1.25", "         2.75 N"},
      {"1.5 * 1.25", "         1.875 N"},
      {"7 / 2", "         3.50 N"},
      {"2 ** 10", "      1024.00 N"},
      {"2 ^ 0.5 * 0 + 3", "         3.00 N"},
      {"7 % 3", "         1 N"},
      {"-7 % 3", "        -1 N"},
      {"7 % -3", "         1 N"},
      {"7.5 % 2", "         1.5 N"},
      {"-2 ** 2", "         4.00 N"},
      {"-(3)", "        -3 N"},
      {"--3", "         3 N"},
      // A result too wide for its 10 integer places widens, as a wide literal does.
      {"12345678901 + 1", "         12345678902 N"},
      {"99999 * 99999 * 9", "         89998200009 N"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.text), c.shown) << c.text;
}

TEST_F(ExprTest, TextAndDateArithmetic) {
  // Minus on text moves the trailing blanks of the left operand to the end: "AB  " - "CD" keeps
  // its length of six. Between two dates it gives the days as a number, negative when the earlier
  // date comes first.
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"\"AB\" + \"CD\"", "ABCD C"},
      {"\"AB  \" - \"CD\"", "ABCD   C"},
      {"\"  \" - \"X\"", "X   C"},
      {"DATE() + 3", "03/18/24 D"},
      {"3 + DATE()", "03/18/24 D"},
      {"DATE() - 3", "03/12/24 D"},
      {"CTOD(\"03/15/93\") - CTOD(\"03/01/93\")", "14 N"},
      {"CTOD(\"03/01/93\") - CTOD(\"03/15/93\")", "-14 N"},
  };
  for (const auto& c : cases) EXPECT_EQ(brief(c.text), c.result) << c.text;
  // The empty date stays empty whatever is added.
  EXPECT_EQ(show("CTOD(\"\") + 3"), "  /  /   D");
}

TEST_F(ExprTest, MismatchedOperandsRaiseWithTheModel) {
  // Nothing is converted to make operands fit, not even 1 = "1". The model shows operands as _1
  // and _2, while the values travel separately in operands().
  const struct {
    const char* text;
    const char* model;
  } cases[] = {
      {"\"A\" + 1", "_1 + _2"}, {"DATE() + DATE()", "_1 + _2"}, {"1 = \"1\"", "_1 = _2"},
      {"\"A\" * 2", "_1 * _2"}, {"1 $ \"123\"", "_1 $ _2"},     {"-\"A\"", "-_1"},
      {".NOT. 1", ".NOT. _1"},  {"1 .AND. .T.", "_1 .AND. _2"}, {".F. .OR. 2", "_1 .OR. _2"},
  };
  for (const auto& c : cases) {
    RuntimeError e = error_of(c.text);
    EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch) << c.text;
    EXPECT_EQ(e.model(), c.model) << c.text;
  }
  RuntimeError e = error_of("\"A\" + 1");
  ASSERT_EQ(e.operands().size(), 2u);
  EXPECT_EQ(e.operands()[0].text(), "A");
  EXPECT_EQ(e.operands()[1].number(), 1);
}

TEST_F(ExprTest, ComparisonsWithExactOffAndOn) {
  // With exact off, text is compared only over the length of the right operand: "ABC" equals "AB"
  // and any text equals "", but not the other way round. The ordering operators follow the same
  // rule, so "ABC" > "AB" is false while >= is true. Exact on compares the full texts but ignores
  // trailing blanks. == gives the same answer under both settings, and $ never finds an empty
  // text.
  const struct {
    const char* text;
    bool off;
    bool on;
  } cases[] = {
      {"\"ABC\" = \"AB\"", true, false},
      {"\"AB\" = \"ABC\"", false, false},
      {"\"ABC\" = \"\"", true, false},
      {"\"\" = \"ABC\"", false, false},
      {"\"ABC  \" = \"ABC\"", true, true},
      {"\"ABC\" == \"AB\"", false, false},
      {"\"\" == \"\"", true, true},
      {"\"ABC\" <> \"AB\"", false, true},
      {"\"ABC\" # \"AB\"", false, true},
      {"\"ABC\" != \"AB\"", false, true},
      {"\"ABC\" > \"AB\"", false, true},
      {"\"ABC\" >= \"AB\"", true, true},
      {"\"AB\" < \"ABC\"", true, true},
      {"\"B\" > \"ABC\"", true, true},
      {"\"abc\" = \"ABC\"", false, false},
      {"2 < 10", true, true},
      {"DATE() >= CTOD(\"\")", true, true},
      {".T. = .T.", true, true},
      {"\"CREDIT\" $ \"GL_ENTRY,CREDIT,DEBIT\"", true, true},
      {"\"6\" $ \"156\"", true, true},
      {"\"credit\" $ \"CREDIT\"", false, false},
      {"\"\" $ \"ABC\"", false, false},
  };
  for (const auto& c : cases) {
    ctx.exact = false;
    EXPECT_EQ(eval(c.text).truth(), c.off) << c.text << " exact off";
    ctx.exact = true;
    EXPECT_EQ(eval(c.text).truth(), c.on) << c.text << " exact on";
  }
}

TEST_F(ExprTest, AndOrStopAsSoonAsTheResultIsKnown) {
  // The right sides would raise: an undefined name.
  EXPECT_FALSE(eval(".F. .AND. NOSUCH").truth());
  EXPECT_TRUE(eval(".T. .OR. NOSUCH").truth());
  EXPECT_TRUE(eval(".T. .AND. 1 < 2").truth());
  // Here the left side doesn't decide the result, so NOSUCH is evaluated and raises. This shows
  // that the lines above passed because it was skipped.
  EXPECT_EQ(error_of(".T. .AND. NOSUCH").kind(), ErrorKind::UndefinedIdentifier);
  // IIF runs only the branch it picks.
  EXPECT_EQ(brief("IIF(1 < 2, \"yes\", NOSUCH)"), "yes C");
  EXPECT_EQ(brief("IIF(.F., NOSUCH, 2)"), "2 N");
  // With no third argument, a false condition gives NIL.
  EXPECT_EQ(brief("IF(.F., 1)"), "NIL U");
  // The condition must be logical; a number is not taken as true.
  EXPECT_EQ(error_of("IIF(1, 2, 3)").kind(), ErrorKind::TypeMismatch);
}

}  // namespace
}  // namespace kova::test
