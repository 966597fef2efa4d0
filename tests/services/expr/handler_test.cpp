// Failed operations reach the program's handler at the failing operation: it may
// substitute the result, ask for the operation again, or give up.
#include "expr_fixture.h"

#include <optional>
#include <vector>

namespace kova::test {
namespace {

TEST_F(ExprTest, ZeroDivideHandlerAsTheProgramInstallsIt) {
  // The program's rule: a modulus by zero yields its left operand, a division 0.
  std::vector<std::string> models;
  errors.set_handler([&](const RuntimeError& e) {
    models.push_back(e.model());
    if (e.kind() != ErrorKind::ZeroDivide) return ErrorOutcome::fail();
    if (e.model().find('%') != std::string::npos) return ErrorOutcome::substitute(e.operands()[0]);
    return ErrorOutcome::substitute(Value::num(0));
  });
  EXPECT_EQ(eval("7 % 0").number(), 7);
  EXPECT_EQ(eval("7 / 0").number(), 0);
  EXPECT_EQ(eval("1 + 7 / 0 * 2").number(), 1);  // the rest of the expression goes on
  EXPECT_EQ(models, (std::vector<std::string>{"_1 % _2", "_1 / _2", "_1 / _2"}));
  EXPECT_EQ(error_of("\"A\" + 1").kind(), ErrorKind::TypeMismatch);  // handler gave up
}

TEST_F(ExprTest, RetryRunsTheFailedOperationAgain) {
  int calls = 0;
  errors.set_handler([&](const RuntimeError& e) {
    ++calls;
    EXPECT_EQ(e.kind(), ErrorKind::UndefinedIdentifier);
    EXPECT_EQ(e.subject(), "LATE");
    vars.set("LATE", Value::num(5));  // the handler makes the name exist, then retries
    return ErrorOutcome::retry();
  });
  EXPECT_EQ(eval("LATE * 2").number(), 10);
  EXPECT_EQ(calls, 1);
}

TEST_F(ExprTest, FunctionErrorsCarryTheCallModelAndOperands) {
  std::vector<RuntimeError> seen;
  errors.set_handler([&](const RuntimeError& e) {
    seen.push_back(e);
    return ErrorOutcome::substitute(Value::chr("?"));
  });
  EXPECT_EQ(eval("SUBSTR(1, 2, 3) + \"!\"").text(), "?!");
  EXPECT_EQ(eval("NOSUCHFN(1)").text(), "?");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind(), ErrorKind::TypeMismatch);
  EXPECT_EQ(seen[0].model(), "SUBSTR(_1,_2,_3)");
  ASSERT_EQ(seen[0].operands().size(), 3u);
  EXPECT_EQ(seen[0].operands()[2].number(), 3);
  EXPECT_EQ(seen[1].kind(), ErrorKind::MissingExternal);
  EXPECT_EQ(seen[1].subject(), "NOSUCHFN");
}

TEST_F(ExprTest, PlacesOfTheContextJoinTheDescription) {
  PlaceScope in_key(ctx, Place::IndexKey);
  EXPECT_EQ(error_of("1 + \"A\"").description(), "type mismatch (in index key)");
}

TEST_F(ExprTest, ProgramFunctionsAreCalledWithTheirArguments) {
  funcs.add_program("FCINDEX", [](ExprContext&, std::span<const Value> a) {
    std::string shown(1, '[');
    shown += std::to_string(a.size());
    if (a.size() > 1 && a[1].is_nil()) shown += " nil";
    shown += ']';
    return Value::chr(shown);
  });
  EXPECT_EQ(eval("FCINDEX(1, , 3)").text(), "[3 nil]");
  EXPECT_EQ(eval("fcindex()").text(), "[0]");
  // A program's error passes through untouched: no second trip to the handler.
  int calls = 0;
  errors.set_handler([&](const RuntimeError&) {
    ++calls;
    return ErrorOutcome::fail();
  });
  funcs.add_program("BOOM",
                    [](ExprContext&, std::span<const Value>) -> Value { throw RuntimeError(ErrorKind::OpenError); });
  EXPECT_EQ(error_of("BOOM()").kind(), ErrorKind::OpenError);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kova::test

namespace kova::test {
namespace {

TEST_F(ExprTest, AFunctionMayReplaceItselfWhileItRuns) {
  const std::string first = "first version, long enough to live on the heap";
  funcs.add_program("ONCE", [this, first](ExprContext&, std::span<const Value>) {
    funcs.add_program("ONCE", [](ExprContext&, std::span<const Value>) { return Value::chr("second"); });
    return Value::chr(first);  // the running version's own state is still there
  });
  const Expression e = Expression::compile("ONCE()");
  EXPECT_EQ(e.eval(ctx).text(), first);
  EXPECT_EQ(e.eval(ctx).text(), "second");
}

TEST_F(ExprTest, ACompiledCallOutlivingItsRegistryLooksUpAgain) {
  const Expression e = Expression::compile("WHO()");
  std::optional<Functions> registry;
  for (const char* name : {"one", "two"}) {
    registry.emplace();  // often at the same address as the one before
    const std::string who = name;
    registry->add("WHO", [who](ExprContext&, std::span<const Value>) { return Value::chr(who); });
    ExprContext with(vars, *registry, errors);
    EXPECT_EQ(e.eval(with).text(), name);
  }
}

}  // namespace
}  // namespace kova::test
