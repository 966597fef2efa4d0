// Binary and unary operators on values, with the display format each numeric result
// carries and the model each failure reports.
#include "services/expr/operators.h"

#include <cmath>
#include <string>

#include "services/expr/context.h"
#include "services/value/compare.h"
#include "services/value/error.h"
#include "services/value/number.h"

namespace kova::expr {

namespace {

// The day numbers a date may reach (1 January 4713 BC to 31 December 9999).
constexpr double kLastDay = 5373484;

// Being [[noreturn]], this can end a value-returning operator without a dummy return. The operands
// go into the error in source order, so they match _1 and _2 of the model.
[[noreturn]] void fail(ErrorKind kind, BinOp op, const Value& a, const Value& b) {
  throw RuntimeError(kind, model_of(op), {a, b});
}

// A result whose integer part outgrows the places of its format takes the wider
// customary width instead of showing asterisks.
Value number_result(double v, NumFormat f) {
  // The decimals and the point come out of the total width: width 8 with 2 decimals leaves 5
  // places for the integer part, while a format without decimals uses its whole width.
  const int places = f.dec > 0 ? f.width - f.dec - 1 : f.width;
  // A negative value gives up one place to its minus sign. The half allows for rounding: with
  // width 3 and no decimals, 999.4 still shows as 999, but 999.5 would round to 1000 and need a
  // fourth place.
  const double limit = std::pow(10.0, v < 0 ? places - 1 : places) - 0.5;
  // Infinities and NaN skip the widening and keep the format they were given.
  if (std::isfinite(v) && std::fabs(v) >= limit) return Value::num(v, f.dec);
  return Value::num(v, f.width, f.dec);
}

// Called before the result is built, so an overlong text is refused before its memory is reserved.
void check_length(size_t n, BinOp op, const Value& a, const Value& b) {
  if (n > kMaxExprText) fail(ErrorKind::ExpressionError, op, a, b);
}

// Date plus or minus a count of days; the empty date stays empty.
Value shift_date(DayNumber day, double days, BinOp op, const Value& a, const Value& b) {
  if (day == kEmptyDate) return Value::date(kEmptyDate);
  // Only whole days count, and the fraction is cut toward zero: 2.9 moves the date by 2 days and
  // -2.9 by -2.
  const double r = static_cast<double>(day) + std::trunc(days);
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  // The test must come before the cast, because converting an out-of-range double to an integer is
  // undefined.
  if (!(r >= 1 && r <= kLastDay)) fail(ErrorKind::ExpressionError, op, a, b);
  return Value::date(static_cast<DayNumber>(r));
}

Value add(const Value& a, const Value& b) {
  if (a.is_num() && b.is_num()) return number_result(a.number() + b.number(), number::sum_format(a, b));
  if (a.is_text() && b.is_text()) {
    check_length(a.text().size() + b.text().size(), BinOp::Add, a, b);
    std::string s;
    s.reserve(a.text().size() + b.text().size());
    s.append(a.text()).append(b.text());
    return Value::chr(std::move(s));
  }
  if (a.is_date() && b.is_num()) return shift_date(a.day(), b.number(), BinOp::Add, a, b);
  // Addition takes the date on either side. The day and the count are swapped for shift_date, but
  // a and b keep their order for the error report.
  if (a.is_num() && b.is_date()) return shift_date(b.day(), a.number(), BinOp::Add, a, b);
  fail(ErrorKind::TypeMismatch, BinOp::Add, a, b);
}

Value subtract(const Value& a, const Value& b) {
  if (a.is_num() && b.is_num()) return number_result(a.number() - b.number(), number::sum_format(a, b));
  if (a.is_text() && b.is_text()) {
    // The left side's trailing blanks move to the end of the result.
    check_length(a.text().size() + b.text().size(), BinOp::Sub, a, b);
    const std::string& l = a.text();
    // With "AB  " - "CD", keep drops from 4 to 2; the result is "AB", "CD", then the 2 blanks
    // removed, "ABCD  ". The length equals that of plain concatenation, so the same length check
    // serves.
    size_t keep = l.size();
    while (keep > 0 && l[keep - 1] == ' ') --keep;
    std::string s;
    s.reserve(l.size() + b.text().size());
    s.append(l, 0, keep).append(b.text()).append(l.size() - keep, ' ');
    return Value::chr(std::move(s));
  }
  // There is no number minus date: that pair falls through to the type mismatch.
  if (a.is_date() && b.is_num()) return shift_date(a.day(), -b.number(), BinOp::Sub, a, b);
  if (a.is_date() && b.is_date()) return Value::num(static_cast<double>(a.day()) - b.day());
  fail(ErrorKind::TypeMismatch, BinOp::Sub, a, b);
}

// Handles the four operators that work on numbers alone; apply sends nothing else here, so the
// default branch is the power operator.
Value arithmetic(BinOp op, const Value& a, const Value& b) {
  if (!a.is_num() || !b.is_num()) fail(ErrorKind::TypeMismatch, op, a, b);
  const double x = a.number(), y = b.number();
  switch (op) {
    case BinOp::Mul: return number_result(x * y, number::product_format(a, b));
    case BinOp::Div:
      if (y == 0) fail(ErrorKind::ZeroDivide, op, a, b);
      return number_result(x / y, number::quotient_format());
    case BinOp::Mod:
      // The remainder takes the sign of the left operand.
      if (y == 0) fail(ErrorKind::ZeroDivide, op, a, b);
      return number_result(std::fmod(x, y), number::sum_format(a, b));
    // A negative base with a fractional exponent gives NaN from std::pow, which number_result
    // passes on rather than reporting an error.
    default: return number_result(std::pow(x, y), number::quotient_format());
  }
}

// The exact flag affects every operator here but ==, which calls its own comparison. The default
// branch is >=, the one relation left over by apply.
Value relation(BinOp op, const Value& a, const Value& b, bool exact) {
  try {
    switch (op) {
      case BinOp::Eq: return Value::logic(compare::equal(a, b, exact));
      case BinOp::Ne: return Value::logic(!compare::equal(a, b, exact));
      case BinOp::ExactEq: return Value::logic(compare::exactly_equal(a, b));
      case BinOp::Lt: return Value::logic(compare::compare(a, b, exact) < 0);
      case BinOp::Gt: return Value::logic(compare::compare(a, b, exact) > 0);
      case BinOp::Le: return Value::logic(compare::compare(a, b, exact) <= 0);
      default: return Value::logic(compare::compare(a, b, exact) >= 0);
    }
  } catch (RuntimeError& e) {
    // A failing comparison does not know which operator asked for it, so the model and operands
    // are attached here. The bare throw then sends on the same exception object, changes included.
    e.with_model(model_of(op)).with_operands({a, b});
    throw;
  }
}

}  // namespace

std::string_view op_text(BinOp op) {
  switch (op) {
    case BinOp::Add: return "+";
    case BinOp::Sub: return "-";
    case BinOp::Mul: return "*";
    case BinOp::Div: return "/";
    case BinOp::Mod: return "%";
    case BinOp::Pow: return "**";
    case BinOp::Eq: return "=";
    case BinOp::ExactEq: return "==";
    case BinOp::Ne: return "<>";
    case BinOp::Lt: return "<";
    case BinOp::Gt: return ">";
    case BinOp::Le: return "<=";
    case BinOp::Ge: return ">=";
    case BinOp::Contains: return "$";
  }
  // Reached only by a value outside the enum. Leaving out a default case lets compilers warn when
  // a new operator has no text.
  return "?";
}

std::string model_of(BinOp op) { return "_1 " + std::string(op_text(op)) + " _2"; }

// A new BinOp that is not listed here lands in relation and is evaluated as >=, so it needs its
// own case.
Value apply(BinOp op, const Value& a, const Value& b, bool exact) {
  switch (op) {
    case BinOp::Add: return add(a, b);
    case BinOp::Sub: return subtract(a, b);
    case BinOp::Mul:
    case BinOp::Div:
    case BinOp::Mod:
    case BinOp::Pow: return arithmetic(op, a, b);
    case BinOp::Contains:
      // Both sides must be text. The search is byte for byte, so case matters and the exact flag
      // plays no part. The separate test for an empty left side is needed because find would
      // report an empty text at position 0.
      if (!a.is_text() || !b.is_text()) fail(ErrorKind::TypeMismatch, op, a, b);
      // An empty left side is in no text, as AT("", x) finds nothing.
      return Value::logic(!a.text().empty() && b.text().find(a.text()) != std::string::npos);
    default: return relation(op, a, b, exact);
  }
}

Value negate(const Value& a) {
  if (!a.is_num()) throw RuntimeError(ErrorKind::TypeMismatch, "-_1", {a});
  // Negating 0.0 directly would give a negative zero, which can print with a minus sign.
  return Value::num(a.number() == 0 ? 0.0 : -a.number(), a.width(), a.decimals());
}

}  // namespace kova::expr
