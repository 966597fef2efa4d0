// Names: a field of the current area before a memory variable, alias->field, M->,
// the field cache following layout changes, subscripts and their errors.
#include "expr_fixture.h"

namespace kova::test {
namespace {

// Checks where a name gets its value and what is reported when nothing has it. Tests lay out
// fields and variables of the same name, select an area and see which one an expression reads. A
// compiled name may be evaluated again after tables are reopened or closed, so it must notice that
// its remembered field is out of date. Subscripts then go from a found variable into its elements.
TEST_F(ExprTest, FieldOfTheCurrentAreaComesBeforeAVariable) {
  fields.set(1, "NAME", "SMITH");
  vars.set("NAME", Value::chr("variable"));
  vars.set("ONLYVAR", Value::num(7));
  // A field comes back at its full width of 20: five letters and 15 blanks.
  EXPECT_EQ(eval("NAME").text(), "SMITH" + std::string(15, ' '));
  EXPECT_EQ(eval("name").text().size(), 20u);
  EXPECT_EQ(eval("M->NAME").text(), "variable");
  EXPECT_EQ(eval("ONLYVAR").number(), 7);
  fields.select(2);  // LOGHEAD has no NAME field: the variable shows through
  EXPECT_EQ(eval("NAME").text(), "variable");
}

TEST_F(ExprTest, AliasedFieldsByLetterOrNumber) {
  // Area 1 stays selected, so these fields are reached through the alias or the area number alone.
  fields.set(2, "LOG", "1001");
  fields.set(2, "PRICE", "     10.99");
  fields.set(2, "PROMISED", "20240320");
  fields.set(2, "TAXABLE", "T");
  EXPECT_EQ(eval("B->LOG").text(), "1001        ");
  EXPECT_EQ(eval("2->LOG").text(), "1001        ");
  EXPECT_EQ(eval("LEN(B->LOG)").number(), 12);
  // Without a width, STR uses the field's own 10 places and 2 decimals.
  EXPECT_EQ(show("STR(B->PRICE)"), "     10.99 C");
  EXPECT_EQ(show("B->PRICE"), "     10.99 N");
  EXPECT_EQ(brief("B->PROMISED - 5"), "03/15/24 D");
  EXPECT_TRUE(eval("B->TAXABLE").truth());
}

TEST_F(ExprTest, UndefinedNamesReportTheNameAsWritten) {
  // M-> looks at variables only, so M->PHONE fails although the current area has a PHONE field.
  const struct {
    const char* text;
    const char* subject;
  } cases[] = {
      {"NOSUCH", "NOSUCH"},
      {"B->NOSUCH", "B->NOSUCH"},
      {"Z->LOG", "Z->LOG"},
      {"M->PHONE", "M->PHONE"},
  };
  for (const auto& c : cases) {
    RuntimeError e = error_of(c.text);
    EXPECT_EQ(e.kind(), ErrorKind::UndefinedIdentifier) << c.text;
    EXPECT_EQ(e.subject(), c.subject) << c.text;
  }
  // This context has no tables at all. error_of always uses ctx, so the error is caught by hand
  // here.
  ExprContext no_tables(vars, funcs, errors);
  try {
    Expression::compile("PHONE").eval(no_tables);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::UndefinedIdentifier);
  }
}

TEST_F(ExprTest, CachedFieldFollowsALayoutChange) {
  // Compiled before any area has a CODE field; the name is looked up only when evaluated.
  Expression e = Expression::compile("CODE");
  fields.open(1, "A", {{"OTHER", 'C', 2, 0}, {"CODE", 'C', 3, 0}});
  fields.set(1, "CODE", "abc");
  EXPECT_EQ(e.eval(ctx).text(), "abc");
  // Reopened with another layout: the same compiled name finds the field anew.
  fields.open(1, "A", {{"CODE", 'N', 4, 0}});
  // CODE was the second field and is now the first, with another type. A stale position or type
  // would give a wrong value.
  fields.set(1, "CODE", "  42");
  EXPECT_EQ(e.eval(ctx).number(), 42);
  // Closed: the name falls back to a variable.
  fields.close(1);
  vars.set("CODE", Value::chr("var"));
  EXPECT_EQ(e.eval(ctx).text(), "var");
}

TEST_F(ExprTest, Subscripts) {
  Value inner = Value::array(2);
  inner.elements()[1] = Value::chr("deep");
  Value arr = Value::array(3);
  arr.elements()[0] = Value::num(10);
  arr.elements()[2] = inner;
  vars.set("ARR", arr);
  EXPECT_EQ(eval("ARR[1]").number(), 10);
  EXPECT_TRUE(eval("ARR[2]").is_nil());
  EXPECT_EQ(eval("ARR[3][2]").text(), "deep");
  EXPECT_EQ(eval("ARR[3, 2]").text(), "deep");
  // A fractional subscript is cut, not rounded: 1.9 means 1.
  EXPECT_EQ(eval("ARR[1.9]").number(), 10);

  // Below the range, one past the end, negative, and a valid outer subscript with an inner one
  // past its two elements.
  for (const char* bad : {"ARR[0]", "ARR[4]", "ARR[-1]", "ARR[3][3]"}) {
    RuntimeError e = error_of(bad);
    EXPECT_EQ(e.kind(), ErrorKind::SubscriptRange) << bad;
    EXPECT_EQ(e.model(), "_1[_2]") << bad;
  }
  EXPECT_EQ(error_of("ARR[\"1\"]").kind(), ErrorKind::TypeMismatch);
  vars.set("NOTARR", Value::num(1));
  RuntimeError e = error_of("NOTARR[1]");
  EXPECT_EQ(e.kind(), ErrorKind::NotAnArray);
  EXPECT_EQ(e.subject(), "NOTARR");
}

}  // namespace
}  // namespace kova::test
