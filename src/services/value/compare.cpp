// Comparison of values: character values with SET EXACT OFF or ON, the == operator,
// numbers by value, dates by day (the empty date first) and logicals.
#include "services/value/compare.h"

#include <cstring>

#include "services/value/error.h"

namespace kova::compare {

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Byte order of code page 437: compare unsigned.
int compare_bytes(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return sign(c);
  return (a.size() > b.size()) - (a.size() < b.size());
}

std::string_view without_trailing_blanks(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

int compare_text(std::string_view a, std::string_view b, bool exact) {
  if (exact) return compare_bytes(without_trailing_blanks(a), without_trailing_blanks(b));
  // Exact OFF: a right side no longer than the left is compared over its own length.
  if (b.size() <= a.size()) return compare_bytes(a.substr(0, b.size()), b);
  return compare_bytes(a, b);
}

[[noreturn]] void mismatch(const Value& a, const Value& b) { throw RuntimeError(ErrorKind::TypeMismatch, {}, {a, b}); }

template <typename T>
int order(T x, T y) {
  return (x > y) - (x < y);
}

}  // namespace

int compare(const Value& a, const Value& b, bool exact) {
  if (a.is_text() && b.is_text()) return compare_text(a.text(), b.text(), exact);
  if (a.type() != b.type()) mismatch(a, b);
  switch (a.type()) {
    case Type::Num: return order(a.number(), b.number());
    case Type::Date: return order(a.day(), b.day());  // the empty date is 0, before every day
    case Type::Logic: return order(a.truth(), b.truth());
    case Type::Nil: return 0;
    default: mismatch(a, b);  // arrays have no order
  }
}

bool equal(const Value& a, const Value& b, bool exact) {
  if (a.is_array() && b.is_array()) return a.array_ptr() == b.array_ptr();
  return compare(a, b, exact) == 0;
}

bool exactly_equal(const Value& a, const Value& b) {
  if (a.is_text() && b.is_text()) return a.text() == b.text();
  if (a.is_array() && b.is_array()) return a.array_ptr() == b.array_ptr();
  return compare(a, b, true) == 0;
}

}  // namespace kova::compare
