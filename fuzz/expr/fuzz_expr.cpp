// Compiles and evaluates arbitrary expression texts against a customer record,
// variables (text for & substitution, an array) and a forgiving error handler. No
// text may crash, overflow the stack, run away with memory or read out of bounds;
// errors are RuntimeErrors only, and TYPE() never raises.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/expr/context.h"
#include "services/expr/expression.h"
#include "services/expr/functions.h"
#include "services/expr/record_fields.h"
#include "services/files/clock.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"

using namespace kova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  RecordFields fields;
  VirtualClock clock(LocalTime{2024, 3, 15, 14, 5, 9, 25});
  ExprContext ctx(vars, funcs, errors, &fields, &clock);
  fields.open(1, "A",
              {{"NAME", 'C', 20, 0},
               {"PHONE", 'C', 14, 0},
               {"CUSTOMER", 'N', 6, 0},
               {"PROMISED", 'D', 8, 0},
               {"TAXABLE", 'L', 1, 0},
               {"NOTE", 'M', 10, 0}});
  fields.set(1, "NAME", "SMITH & SONS");
  fields.set(1, "PHONE", "555-1234");
  fields.set(1, "CUSTOMER", "  1001");
  fields.set(1, "PROMISED", "20240320");
  fields.set(1, "TAXABLE", "T");
  fields.set(1, "NOTE", "a memo");
  vars.set("XTEMP", Value::chr("CHR(27)+CHR(69)"));
  vars.set("XLOOP", Value::chr("&XLOOP"));
  vars.set("XSELF", Value::chr("TYPE(\"&XSELF\")"));
  vars.set("ARR", Value::array(3));
  vars.set("N", Value::num(7));
  // Division by zero forgiven, as the program does; anything else fails.
  errors.set_handler([](const RuntimeError& e) {
    if (e.kind() != ErrorKind::ZeroDivide) return ErrorOutcome::fail();
    return ErrorOutcome::substitute(e.model().find('%') != std::string::npos && !e.operands().empty() ? e.operands()[0]
                                                                                                      : Value::num(0));
  });
  try {
    const Expression e = Expression::compile(text);
    std::string key;
    e.eval_to_key(ctx, key);
    const Value v = e.eval(ctx);
    if (v.is_text() && v.text().size() > kMaxExprText) __builtin_trap();
  } catch (const RuntimeError&) {}
  const std::string t = type_of(ctx, text);
  if (t.empty() || (t.size() > 1 && t[0] != 'U')) __builtin_trap();
  return 0;
}
