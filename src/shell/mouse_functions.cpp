// M_SET_ON, M_SET_OFF, M_CLK_ON, M_CLK_OFF and M_CLK_MAP as functions of the program,
// over one MouseKeys.
#include "shell/mouse_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "shell/mouse.h"

namespace kova::shell {

namespace {

constexpr char kMapModel[] = "M_CLK_MAP(_1,_2,_3)";

// A numeric argument as a whole number, cut towards zero; far-out values are held at
// a bound that still fails every range check, so no conversion overflows.
int64_t whole_number(double d) {
  constexpr double kBound = 1e15;
  if (std::isnan(d)) return static_cast<int64_t>(kBound);
  return static_cast<int64_t>(std::trunc(std::clamp(d, -kBound, kBound)));
}

int cell_argument(int64_t n) {
  constexpr int64_t kOutside = -1;  // the map check refuses it
  return n < 0 || n > MouseKeys::kMapCells ? static_cast<int>(kOutside) : static_cast<int>(n);
}

Value clk_map(MouseKeys& mouse, std::span<const Value> args) {
  const std::vector<Value> operands(args.begin(), args.end());
  if (args.size() < 3 || !args[0].is_num() || !args[1].is_num() || !args[2].is_num())
    throw RuntimeError(ErrorKind::TypeMismatch, kMapModel, operands);
  const int64_t start = whole_number(args[0].number());
  const int64_t count = whole_number(args[1].number());
  const int64_t key = whole_number(args[2].number());
  try {
    mouse.m_clk_map(cell_argument(start), cell_argument(count), static_cast<int>(key & 0xFF));
  } catch (RuntimeError& e) {
    e.with_operands(operands);  // what the caller passed, not the checked form
    throw;
  }
  return Value::logic(true);
}

}  // namespace

void register_mouse_functions(Runtime& rt, MouseKeys& mouse) {
  rt.funcs.add_program("M_SET_ON",
                       [&mouse](ExprContext&, std::span<const Value>) { return Value::logic(mouse.m_set_on()); });
  rt.funcs.add_program("M_SET_OFF",
                       [&mouse](ExprContext&, std::span<const Value>) { return Value::logic(mouse.m_set_off()); });
  rt.funcs.add_program("M_CLK_ON",
                       [&mouse](ExprContext&, std::span<const Value>) { return Value::logic(mouse.m_clk_on()); });
  rt.funcs.add_program("M_CLK_OFF",
                       [&mouse](ExprContext&, std::span<const Value>) { return Value::logic(mouse.m_clk_off()); });
  // A function of the program hands its own errors to the handler; a retry cannot
  // mend the arguments, so it leaves the map as it was.
  rt.funcs.add_program("M_CLK_MAP", [&rt, &mouse](ExprContext&, std::span<const Value> args) {
    try {
      return clk_map(mouse, args);
    } catch (const RuntimeError& e) {
      ErrorOutcome o = rt.errors.raise(e);
      return o.kind == ErrorOutcome::Substitute ? o.value : Value::logic(false);
    }
  });
}

}  // namespace kova::shell
