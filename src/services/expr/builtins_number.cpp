// Built-in number functions: INT, ROUND, ABS, MIN, MAX, MOD, SQRT, EXP, LOG, and
// the conversions STR, VAL and TRANSFORM.
#include <cmath>

#include "services/expr/builtin_args.h"
#include "services/value/number.h"
#include "services/value/picture.h"

namespace kova::expr {

namespace {

Value with_format(double v, NumFormat f) { return Value::num(v, f.width, f.dec); }

Value min_max(Args a, bool want_max) {
  if (a.size() < 2) mismatch();
  const Value& x = a[0];
  const Value& y = a[1];
  if (x.is_num() && y.is_num()) return (y.number() > x.number()) == want_max && y.number() != x.number() ? y : x;
  if (x.is_date() && y.is_date()) return (y.day() > x.day()) == want_max && y.day() != x.day() ? y : x;
  mismatch();
}

// MOD(a, b): the remainder with the sign of b (the % operator keeps the sign of a).
Value mod(Args a) {
  const double x = num_arg(a, 0), y = num_arg(a, 1);
  if (y == 0) throw RuntimeError(ErrorKind::ZeroDivide);
  double r = std::fmod(x, y);
  if (r != 0 && ((r < 0) != (y < 0))) r += y;
  return with_format(r, number::sum_format(a[0], a[1]));
}

Value str(Args a) {
  if (!given(a, 1)) {
    if (a.empty() || !a[0].is_num()) mismatch();
    return Value::chr(number::str(a[0]));
  }
  const double v = num_arg(a, 0);
  const int64_t width = whole(num_arg(a, 1));
  const int64_t dec = whole(num_arg_or(a, 2, 0));
  if (width > 65535 || width < -65535) bad_argument();
  return Value::chr(number::str(v, static_cast<int>(width), static_cast<int>(std::clamp<int64_t>(dec, -1, 255))));
}

}  // namespace

void register_number_functions(Functions& f) {
  f.add("INT", [](ExprContext&, Args a) { return Value::num(std::trunc(num_arg(a, 0))); });
  f.add("ROUND", [](ExprContext&, Args a) {
    const int places = static_cast<int>(std::clamp<int64_t>(whole(num_arg(a, 1)), -400, 400));
    return Value::num(number::round_half_away(num_arg(a, 0), places), std::max(places, 0));
  });
  f.add("ABS", [](ExprContext&, Args a) {
    const double v = num_arg(a, 0);
    return Value::num(std::fabs(v), a[0].width(), a[0].decimals());
  });
  f.add("MIN", [](ExprContext&, Args a) { return min_max(a, false); });
  f.add("MAX", [](ExprContext&, Args a) { return min_max(a, true); });
  f.add("MOD", [](ExprContext&, Args a) { return mod(a); });
  // SQRT of a negative number gives 0, LOG of 0 or less minus infinity (shown as
  // asterisks), rather than a value that is not a number.
  f.add("SQRT", [](ExprContext&, Args a) {
    const double v = num_arg(a, 0);
    return with_format(v > 0 ? std::sqrt(v) : 0.0, number::quotient_format());
  });
  f.add("EXP", [](ExprContext&, Args a) { return with_format(std::exp(num_arg(a, 0)), number::quotient_format()); });
  f.add("LOG", [](ExprContext&, Args a) {
    const double v = num_arg(a, 0);
    return with_format(v > 0 ? std::log(v) : -HUGE_VAL, number::quotient_format());
  });
  f.add("STR", [](ExprContext&, Args a) { return str(a); });
  f.add("VAL", [](ExprContext&, Args a) { return number::val(text_arg(a, 0)); });
  f.add("TRANSFORM", [](ExprContext&, Args a) {
    if (a.empty()) mismatch();
    return Value::chr(picture::transform(a[0], text_arg(a, 1)));
  });
}

}  // namespace kova::expr
