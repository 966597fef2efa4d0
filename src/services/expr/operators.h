// The operators of the language applied to values: arithmetic on numbers, texts and
// dates, comparisons and the $ test. Failures throw RuntimeError with the model.
#pragma once

#include <string_view>

#include "services/value/value.h"

namespace kova::expr {

enum class BinOp { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Gt, Le, Ge, Contains };

// "+", "==", "$", ...
std::string_view op_text(BinOp op);
// "_1 + _2": the model a failed operation reports.
std::string model_of(BinOp op);

// Throws RuntimeError (type mismatch, zero divide, expression error for a result past
// the longest text) carrying the model and both operands.
Value apply(BinOp op, const Value& a, const Value& b, bool exact);
Value negate(const Value& a);  // unary minus; type mismatch for a non-number

}  // namespace kova::expr
