// kovadb eval, run as a program: the value as ? shows it and its type on stdout, or
// the error on stderr with exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kovadb_run.h"

namespace kova::test {
namespace {

KovadbOutcome kovadb(const std::vector<std::string>& words) { return run_kovadb(words); }

TEST(KovadbEval, PrintsValueAndType) {
  const struct {
    const char* expr;
    const char* out;
  } cases[] = {
      {"STR(3.14159,6,2)", "  3.14 C\n"},
      {"2 + 3 * 4", "        14 N\n"},
      {"\"ABC\" = \"AB\"", ".T. L\n"},
      {"CTOD(\"03/15/93\") + 3", "03/18/93 D\n"},
      {"NIL", "NIL U\n"},
      {"RIGHT(space(4)+RTRIM(\"123  \"),4)", " 123 C\n"},
  };
  for (const auto& c : cases) {
    KovadbOutcome r = kovadb({"eval", c.expr});
    EXPECT_EQ(r.code, 0) << c.expr;
    EXPECT_EQ(r.out, c.out) << c.expr;
    EXPECT_EQ(r.err, "") << c.expr;
  }
  // Words are joined, so an unquoted expression works too.
  EXPECT_EQ(kovadb({"eval", "1", "+", "2"}).out, "         3 N\n");
}

TEST(KovadbEval, ErrorsGoToStderrWithExitCode1) {
  const struct {
    const char* expr;
    const char* err;
  } cases[] = {
      {"1+", "syntax error at column 3\n"},
      {"XYZ", "undefined identifier XYZ\n"},
      {"\"A\" + 1", "type mismatch\n"},
      {"NOSUCH()", "missing EXTERNAL NOSUCH\n"},
      {"SPACE(1000000000)", "expression error\n"},
      {"7 / 0", "zero divide\n"},
  };
  for (const auto& c : cases) {
    KovadbOutcome r = kovadb({"eval", c.expr});
    EXPECT_EQ(r.code, 1) << c.expr;
    EXPECT_EQ(r.out, "") << c.expr;
    EXPECT_EQ(r.err, c.err) << c.expr;
  }
}

TEST(Kovadb, UnknownOrMissingCommandShowsUsage) {
  KovadbOutcome none = kovadb({});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("kovadb eval EXPR"), std::string::npos);
  KovadbOutcome bad = kovadb({"frobnicate"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("unknown command frobnicate"), std::string::npos);
  EXPECT_EQ(kovadb({"eval"}).code, 2);
}

}  // namespace
}  // namespace kova::test
