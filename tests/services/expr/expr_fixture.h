// A context for expression tests: variables, the built-ins, a virtual clock at
// 15 March 2024 14:05:09.25, and two in-memory tables (CUSTOMER in area 1 as A,
// LOGHEAD in area 2 as B).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "services/expr/context.h"
#include "services/expr/expression.h"
#include "services/expr/functions.h"
#include "services/expr/record_fields.h"
#include "services/files/clock.h"
#include "services/value/picture.h"
#include "services/vars/vars.h"

namespace kova::test {

class ExprTest : public ::testing::Test {
 protected:
  ExprTest() : clock(LocalTime{2024, 3, 15, 14, 5, 9, 25}), ctx(vars, funcs, errors, &fields, &clock) {
    fields.open(1, "A",
                {{"NAME", 'C', 20, 0}, {"PHONE", 'C', 14, 0}, {"CUSTOMER", 'N', 6, 0}, {"HELP_NOTE", 'M', 10, 0}});
    fields.open(2, "B",
                {{"LOG", 'C', 12, 0},
                 {"PRICE", 'N', 10, 2},
                 {"PROMISED", 'D', 8, 0},
                 {"TAXABLE", 'L', 1, 0},
                 {"TAXRATE", 'N', 7, 5}});
    fields.select(1);
  }

  Value eval(const std::string& text) { return Expression::compile(text).eval(ctx); }
  // The value as ? shows it, a blank and its type letter: "  3.14 C".
  std::string show(const std::string& text) {
    Value v = eval(text);
    return picture::display(v) + ' ' + v.type_letter();
  }
  // As show, without the leading blanks of a number's width: "14 N".
  std::string brief(const std::string& text) {
    std::string s = show(text);
    return s.substr(s.find_first_not_of(' ') == std::string::npos ? 0 : s.find_first_not_of(' '));
  }
  // The error an evaluation raises (with no handler installed).
  RuntimeError error_of(const std::string& text) {
    try {
      eval(text);
    } catch (const RuntimeError& e) {
      return e;
    }
    ADD_FAILURE() << text << " raised nothing";
    return RuntimeError(ErrorKind::RunError);
  }

  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  RecordFields fields;
  VirtualClock clock;
  ExprContext ctx;
};

}  // namespace kova::test
