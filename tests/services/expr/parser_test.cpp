// The parser: precedence and grouping as printed trees, and the columns of syntax
// errors.
#include <gtest/gtest.h>

#include <string>

#include "services/expr/expression.h"

namespace kova {
namespace {

// Checks the parser from outside through two helpers: tree() compiles a text and prints the result
// back as text, and error_column() turns a SyntaxError into its column. The table tests compare
// these with the expected values and print the source text on a mismatch, so a failing row names
// itself. The last tests check the kind and message of the error, and that very deep input ends in
// a SyntaxError while ordinary depths compile.
std::string tree(const std::string& text) { return Expression::compile(text).tree(); }

// Columns count from 1 (the empty text gives 1), so 0 is free to mean that the text compiled.
int error_column(const std::string& text) {
  try {
    Expression::compile(text);
  } catch (const SyntaxError& e) {
    return e.column();
  }
  return 0;
}

// The printed tree brackets each operator, which makes the grouping visible. The two power signs
// share one level and group to the left, and a unary minus binds tighter than they do. Other
// spellings print in one form, such as # and != as <>, but = and == stay apart.
TEST(Parser, PrecedenceAndGrouping) {
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"2 + 3 * 4", "(2 + (3 * 4))"},
      {"1 - 2 - 3", "((1 - 2) - 3)"},
      {"2 ** 3 ^ 2", "((2 ** 3) ** 2)"},
      {"-2 ** 2", "((-2) ** 2)"},
      {"2 ** -1", "(2 ** (-1))"},
      {"7 % 3 * 2", "((7 % 3) * 2)"},
      {".NOT. A .AND. B", "((.NOT. A) .AND. B)"},
      {"!A .and. b", "((.NOT. A) .AND. B)"},
      {".NOT. A = B", "(.NOT. (A = B))"},
      {"A .OR. B .AND. C", "(A .OR. (B .AND. C))"},
      {"X > 1 .AND. X < 5", "((X > 1) .AND. (X < 5))"},
      {"a = b == c", "((A = B) == C)"},
      {"a # b != c <> d", "(((A <> B) <> C) <> D)"},
      {"\"CREDIT\" $ LIST", "(\"CREDIT\" $ LIST)"},
      {"a <= b .or. a >= b", "((A <= B) .OR. (A >= B))"},
      {"(1 + 2) * 3", "((1 + 2) * 3)"},
      {"+-1", "(+(-1))"},
      {"1.50 + .5", "(1.50 + .5)"},
      {"X=1.AND.Y=2", "((X = 1) .AND. (Y = 2))"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree(c.text), c.tree) << c.text;
}

// Literals print in one form too: .y. becomes .T., and a string holding double quotes is printed
// in single ones. A list in one pair of square brackets turns into nested subscripts, and an
// omitted argument keeps its place.
TEST(Parser, LiteralsNamesCallsAndSubscripts) {
  const struct {
    const char* text;
    const char* tree;
  } table[] = {
      {"'abc'", "\"abc\""},
      {"[say \"hi\"]", "'say \"hi\"'"},
      {".t. .or. .F. .or. .y. .or. .N.", "(((.T. .OR. .F.) .OR. .T.) .OR. .F.)"},
      {"nil", "NIL"},
      {"b->log", "B->LOG"},
      {"2->LOG", "2->LOG"},
      {"M->NAME", "M->NAME"},
      {"RIGHT(space(4)+RTRIM(PHONE),4)", "RIGHT((SPACE(4) + RTRIM(PHONE)), 4)"},
      {"DATE()", "DATE()"},
      {"f(a,,c)", "F(A, , C)"},
      {"f(,)", "F(, )"},
      {"iif(x, 1, 2)", "IIF(X, 1, 2)"},
      {"arr[1]", "ARR[1]"},
      {"arr[i][j]", "ARR[I][J]"},
      {"arr[i, j+1]", "ARR[I][(J + 1)]"},
      {"f()[2]", "F()[2]"},
      {"x_1 + _y", "(X_1 + _Y)"},
  };
  for (const auto& c : table) EXPECT_EQ(tree(c.text), c.tree) << c.text;
}

// The column is where the offending token starts, or one past the end when something is missing:
// "1+" has two characters and gives 3. An unclosed string is reported at its opening quote, and a
// wrong argument count for iif at the name.
TEST(Parser, SyntaxErrorsCarryTheColumn) {
  const struct {
    const char* text;
    int column;
  } cases[] = {
      {"1+", 3},
      {"", 1},
      {"(1 + 2", 7},
      {"1 + * 2", 5},
      {"\"abc", 1},
      {"1 2", 3},
      {"a->", 4},
      {"a->1", 4},
      {"f(1 2)", 5},
      {"x := 1", 3},
      {"1 + &", 5},
      {".X.", 1},
      {"iif(a, b, c, d)", 1},
      {"arr[1", 6},
      {"a ? b", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(error_column(c.text), c.column) << c.text;
}

TEST(Parser, SyntaxErrorIsAnExpressionErrorWithItsText) {
  try {
    Expression::compile("1+");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::ExpressionError);
    EXPECT_STREQ(e.what(), "syntax error at column 3");
  }
}

TEST(Parser, DeepNestingIsASyntaxErrorNotACrash) {
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_GT(error_column(deep), 0);
  const std::string unary(100000, '-');
  EXPECT_GT(error_column(unary + "1"), 0);
  // No brackets here, but grouping to the left makes the tree one level deeper with each operator,
  // so a long flat chain has to be refused as well.
  std::string chain = "1";
  for (int i = 0; i < 50000; ++i) chain += "+1";
  EXPECT_GT(error_column(chain), 0);
  // Ordinary depths still parse.
  EXPECT_EQ(error_column(std::string(150, '(') + "1" + std::string(150, ')')), 0);
  // 200 operators in a row must still compile, so a limit has to lie between this and the 50000
  // above.
  std::string codes = "CHR(27)";
  for (int i = 0; i < 200; ++i) codes += "+CHR(27)";
  EXPECT_EQ(error_column(codes), 0);
}

}  // namespace
}  // namespace kova
