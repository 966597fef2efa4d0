// Error kinds: their texts, places, routing to handlers and the error system.
#include "services/value/error.h"

#include <gtest/gtest.h>

#include <string>

#include "services/value/error_system.h"

namespace kova {
namespace {

// Checks what a RuntimeError tells and where it goes. The kind fixes the description and the
// handler class; places, a subject, an OS error and operands are then added to the same object and
// show up in its texts. ErrorSystem passes an error to the handler that was set, and the outcome
// decides whether raise returns a substitute value or throws.
TEST(Error, DescriptionsAndHandlers) {
  struct Case {
    ErrorKind kind;
    const char* text;
    HandlerClass handler;
  };
  const Case cases[] = {
      {ErrorKind::TypeMismatch, "type mismatch", HandlerClass::Expr},
      {ErrorKind::ExpressionError, "expression error", HandlerClass::Expr},
      {ErrorKind::ZeroDivide, "zero divide", HandlerClass::Expr},
      {ErrorKind::SubscriptRange, "subscript range", HandlerClass::Expr},
      {ErrorKind::UndefinedIdentifier, "undefined identifier", HandlerClass::Undef},
      {ErrorKind::MissingExternal, "missing EXTERNAL", HandlerClass::Undef},
      {ErrorKind::NotAnArray, "not an array", HandlerClass::Undef},
      {ErrorKind::OpenError, "open error", HandlerClass::Open},
      {ErrorKind::RunError, "RUN error", HandlerClass::Misc},
      {ErrorKind::DatabaseRequired, "database required", HandlerClass::Db},
      {ErrorKind::LockRequired, "lock required", HandlerClass::Db},
      {ErrorKind::ExclusiveRequired, "exclusive required", HandlerClass::Db},
      {ErrorKind::FieldNumericOverflow, "field numeric overflow", HandlerClass::Db},
      {ErrorKind::IndexCorrupted, "index file corrupted", HandlerClass::Db},
      {ErrorKind::ZeroLengthKey, "zero length index key", HandlerClass::Db},
      {ErrorKind::PrinterError, "printer error", HandlerClass::Print},
      {ErrorKind::OutOfMemory, "out of memory", HandlerClass::Fatal},
      {ErrorKind::MultipleErrors, "multiple errors", HandlerClass::Fatal},
  };
  for (const auto& c : cases) {
    RuntimeError e(c.kind);
    EXPECT_EQ(describe(c.kind), c.text);
    EXPECT_EQ(e.description(), c.text);
    EXPECT_EQ(e.handler(), c.handler) << c.text;
  }
}

// as_statement moves type mismatches and expression errors from the Expr handler to Misc; a zero
// divide keeps its own.
TEST(Error, StatementsSendMismatchesToMisc) {
  EXPECT_EQ(RuntimeError(ErrorKind::TypeMismatch).as_statement().handler(), HandlerClass::Misc);
  EXPECT_EQ(RuntimeError(ErrorKind::ExpressionError).as_statement().handler(), HandlerClass::Misc);
  EXPECT_EQ(RuntimeError(ErrorKind::ZeroDivide).as_statement().handler(), HandlerClass::Expr);
}

TEST(Error, Places) {
  const std::pair<Place, const char*> texts[] = {
      {Place::Relation, "relation"}, {Place::Filter, "filter"}, {Place::Valid, "VALID"}, {Place::IndexKey, "index key"},
      {Place::Lbl, ".LBL"},          {Place::Frm, ".FRM"},      {Place::Macro, "macro"}, {Place::Locate, "LOCATE"},
  };
  for (const auto& [p, t] : texts) EXPECT_EQ(place_text(p), t);

  RuntimeError e(ErrorKind::TypeMismatch, "_1 + _2");
  // in changes the error itself and returns it, so places add up over separate calls and can be
  // chained.
  e.in(Place::IndexKey);
  EXPECT_EQ(e.description(), "type mismatch (in index key)");
  // Places are listed in the order they were first added, and the second Relation adds nothing.
  e.in(Place::Relation).in(Place::Filter).in(Place::Relation);
  EXPECT_EQ(e.description(), "type mismatch (in index key, relation, filter)");
}

TEST(Error, WhatSaysEnoughForALog) {
  RuntimeError open(ErrorKind::OpenError, "USE");
  // The operating system's error number, here 2, has to appear in the text as well.
  open.with_subject("LOGHEAD.DBF").with_os_error(2);
  const std::string w = open.what();
  EXPECT_NE(w.find("open error"), std::string::npos);
  EXPECT_NE(w.find("LOGHEAD.DBF"), std::string::npos);
  EXPECT_NE(w.find('2'), std::string::npos);
  RuntimeError div(ErrorKind::ZeroDivide, "_1 / _2", {Value::num(7), Value::num(0)});
  // The place is added after construction, so what() must build its text from the current state.
  EXPECT_NE(std::string(div.in(Place::Filter).what()).find("zero divide (in filter)"), std::string::npos);
  EXPECT_NE(std::string(div.what()).find("_1 / _2"), std::string::npos);
  // what() hands out a pointer, so the text must stay in the object; a second call must not move
  // or replace it.
  const char* first = div.what();
  EXPECT_EQ(div.what(), first);  // repeated calls keep the text handed out
}

TEST(ErrorSystem, HandlerOutcomes) {
  ErrorSystem es;
  const RuntimeError div(ErrorKind::ZeroDivide, "_1 % _2", {Value::num(7), Value::num(0)});
  EXPECT_THROW(es.raise(div), RuntimeError);  // no handler: the error goes on
  es.set_handler([](const RuntimeError& e) {
    // The substitute is the left operand, so 7 % 0 comes out as 7 and raise returns it like a
    // normal result.
    if (e.kind() == ErrorKind::ZeroDivide) return ErrorOutcome::substitute(e.operands()[0]);
    return ErrorOutcome::fail();
  });
  EXPECT_EQ(es.raise(div).value.number(), 7);
  // The handler answers this kind with fail, and raise then throws just as if no handler were set.
  EXPECT_THROW(es.raise(RuntimeError(ErrorKind::LockRequired)), RuntimeError);
  // An error raised while the handler runs is not handed to it again.
  ErrorSystem nested;
  int calls = 0;
  // This handler sends the same error back to its own system. Without a guard against re-entry it
  // would call itself without end.
  nested.set_handler([&](const RuntimeError& e) {
    ++calls;
    return nested.dispatch(e);
  });
  // dispatch returns the outcome where raise would throw. The inner call gives Fail, the handler
  // passes it on, and the count of 1 shows that it ran once.
  EXPECT_EQ(nested.dispatch(div).kind, ErrorOutcome::Fail);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kova
