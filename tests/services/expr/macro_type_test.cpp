// & substitution (spliced text, re-expansion at each evaluation, the nesting limit)
// and TYPE(), which probes without raising or calling program functions.
#include "expr_fixture.h"

namespace kova::test {
namespace {

// Exercises text that becomes code while an expression runs. A variable's text is spliced in and
// compiled at evaluation, so its syntax errors surface then and go through the error system, while
// TYPE turns failures into letters. Splicing and TYPE can each lead back to themselves, and the
// tests check that both stop.
TEST_F(ExprTest, SubstitutionSplicesVariableText) {
  vars.set("XTEMP", Value::chr("CHR(27)+CHR(69)"));
  vars.set("FLD", Value::chr("PHONE"));
  vars.set("N", Value::chr("2"));
  fields.set(1, "PHONE", "555-1234");
  // The expected text is written as two literals because E is a hex digit and would otherwise be
  // read as part of the \x escape.
  EXPECT_EQ(eval("&XTEMP").text(),
            "\x1b"
            "E");
  EXPECT_EQ(eval("LEN(&XTEMP)").number(), 2);
  EXPECT_EQ(eval("RTRIM(&FLD.)").text(), "555-1234");
  // The text 2 is joined to the 0 after the period, giving 20 + 1 = 21.
  EXPECT_EQ(eval("&N.0 + 1").number(), 21);        // the '.' ends the name
  EXPECT_EQ(eval("\"&XTEMP\"").text(), "&XTEMP");  // not inside string literals
}

TEST_F(ExprTest, SubstitutionIsRedoneAtEachEvaluation) {
  // XKEY doesn't exist yet: compiling a macro doesn't look up its variable.
  Expression e = Expression::compile("&XKEY + 1");
  EXPECT_TRUE(e.uses_macros());
  vars.set("XKEY", Value::chr("1"));
  EXPECT_EQ(e.eval(ctx).number(), 2);
  vars.set("XKEY", Value::chr("10"));
  EXPECT_EQ(e.eval(ctx).number(), 11);
  vars.set("XKEY", Value::chr("\"A\""));
  EXPECT_THROW(e.eval(ctx), RuntimeError);  // now "A" + 1
}

TEST_F(ExprTest, SubstitutionErrors) {
  // A spliced text that brings in more substitutions: allowed up to the limit.
  vars.set("X1", Value::chr("&X2"));
  vars.set("X2", Value::chr("40 + 2"));
  EXPECT_EQ(eval("&X1").number(), 42);
  // Expands to itself forever, so only the nesting limit ends it.
  vars.set("LOOP", Value::chr("&LOOP"));
  RuntimeError e = error_of("&LOOP");
  EXPECT_EQ(e.kind(), ErrorKind::ExpressionError);
  EXPECT_EQ(e.description(), "expression error (in macro)");
  EXPECT_EQ(error_of("&NOSUCH").kind(), ErrorKind::UndefinedIdentifier);
  vars.set("NUM", Value::num(1));
  EXPECT_EQ(error_of("&NUM").kind(), ErrorKind::TypeMismatch);
  vars.set("BAD", Value::chr("1 +"));
  EXPECT_EQ(error_of("&BAD").description(), "expression error (in macro)");
  // Errors while evaluating spliced text say where they happened.
  vars.set("MIS", Value::chr("1 + \"A\""));
  EXPECT_EQ(error_of("&MIS").description(), "type mismatch (in macro)");
}

TEST_F(ExprTest, SelfReferenceThroughTypeStopsInsteadOfRecursing) {
  vars.set("X", Value::chr("TYPE(\"&X\")"));
  // The innermost probe gives up with "UE", a text, so every outer one says "C".
  EXPECT_EQ(type_of(ctx, "&X"), "C");
  EXPECT_EQ(eval("TYPE(\"&X\")").text(), "C");
  // LEN turns whatever the inner probe answers into a number, so each level reports N, even the
  // one above the probe that gave up.
  vars.set("Y", Value::chr("LEN(TYPE(\"&Y\"))"));
  EXPECT_EQ(type_of(ctx, "&Y"), "N");
  // The depth must return to zero even when a probe ends in failure, or later evaluations would
  // start nearer the limit.
  EXPECT_EQ(ctx.nesting, 0);
}

TEST_F(ExprTest, EvaluateTextReportsSyntaxErrorsToTheHandler) {
  EXPECT_EQ(evaluate(ctx, "CHR(27)+CHR(15)").text(), "\x1b\x0f");
  // The syntax error arises at run time, so the handler can replace the result of the whole text.
  errors.set_handler([](const RuntimeError& e) {
    return e.kind() == ErrorKind::ExpressionError ? ErrorOutcome::substitute(Value::chr("")) : ErrorOutcome::fail();
  });
  EXPECT_EQ(evaluate(ctx, "CHR(27)+").text(), "");
}

TEST_F(ExprTest, TypeProbesWithoutRaising) {
  vars.declare_public("D_COLOR");
  vars.set("ARRSHIP", Value::array(2));
  int program_calls = 0;
  funcs.add_program("FCINDEX", [&](ExprContext&, std::span<const Value>) {
    ++program_calls;
    return Value::chr("");
  });
  int handler_calls = 0;
  errors.set_handler([&](const RuntimeError&) {
    ++handler_calls;
    // If a probe did consult this handler, 1/0 would become the number 0 and show as N instead of
    // UE.
    return ErrorOutcome::substitute(Value::num(0));
  });
  // U covers names and functions that are not found, NIL, and text that doesn't compile; UE means
  // that it compiled but failed when evaluated. UI marks a program function, which is left
  // uncalled.
  const struct {
    const char* text;
    const char* type;
  } cases[] = {
      {"D_COLOR", "L"},
      {"NAME", "C"},
      {"HELP_NOTE", "M"},
      {"CUSTOMER", "N"},
      {"ARRSHIP", "A"},
      {"XYZ", "U"},
      {"B->LOG", "C"},
      {"Z->LOG", "U"},
      {"RIGHT(space(4)+RTRIM(PHONE),4)", "C"},
      {"DATE()+3", "D"},
      {"NAME+1", "UE"},
      {"1/0", "UE"},
      {"1+", "U"},
      {"", "U"},
      {"NOSUCHFN()", "U"},
      {"FCINDEX()", "UI"},
      {"NIL", "U"},
      {"TYPE(\"1\")", "C"},
      {"SPACE(1000000000)", "UE"},
  };
  // Square brackets delimit the string so that a row may itself contain double quotes.
  for (const auto& c : cases) EXPECT_EQ(eval(std::string("TYPE([") + c.text + "])").text(), c.type) << c.text;
  EXPECT_EQ(program_calls, 0);
  EXPECT_EQ(handler_calls, 0);
  vars.set("XT", Value::chr("DATE()"));
  EXPECT_EQ(type_of(ctx, "&XT"), "D");
  EXPECT_EQ(type_of(ctx, "&NOSUCH"), "U");
  // Closing the area takes its alias away, so the field that gave C above is now unknown.
  fields.close(2);
  EXPECT_EQ(type_of(ctx, "B->LOG"), "U");
}

}  // namespace
}  // namespace kova::test
