// Internal: reading the arguments of built-in functions. A wrong type throws a type
// mismatch; the call adds its model ("SUBSTR(_1,_2,_3)") and operands.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "services/expr/context.h"
#include "services/expr/functions.h"
#include "services/value/error.h"
#include "services/value/value.h"

namespace kova::expr {

using Args = std::span<const Value>;

inline bool given(Args a, size_t i) { return i < a.size() && !a[i].is_nil(); }

[[noreturn]] inline void mismatch() { throw RuntimeError(ErrorKind::TypeMismatch); }
[[noreturn]] inline void bad_argument() { throw RuntimeError(ErrorKind::ExpressionError); }

inline const std::string& text_arg(Args a, size_t i) {
  if (i >= a.size() || !a[i].is_text()) mismatch();
  return a[i].text();
}

inline double num_arg(Args a, size_t i) {
  if (i >= a.size() || !a[i].is_num()) mismatch();
  return a[i].number();
}

inline double num_arg_or(Args a, size_t i, double otherwise) { return given(a, i) ? num_arg(a, i) : otherwise; }

inline DayNumber date_arg(Args a, size_t i) {
  if (i >= a.size() || !a[i].is_date()) mismatch();
  return a[i].day();
}

inline Array& array_arg(Args a, size_t i) {
  if (i >= a.size() || !a[i].is_array() || !a[i].array_ptr()) mismatch();
  return a[i].elements();
}

// A count or position from a number: cut toward zero and kept within ±2^53, so no
// conversion can overflow.
inline int64_t whole(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kLimit = 9007199254740992.0;
  if (v > kLimit) v = kLimit;
  if (v < -kLimit) v = -kLimit;
  return static_cast<int64_t>(std::trunc(v));
}

// Texts past the longest an expression may build are an expression error.
inline void check_length(uint64_t n) {
  if (n > kMaxExprText) bad_argument();
}

// Registration of each family of built-ins (one file each).
void register_text_functions(Functions& f);
void register_number_functions(Functions& f);
void register_date_functions(Functions& f);
void register_array_functions(Functions& f);
void register_misc_functions(Functions& f);

}  // namespace kova::expr
