// Out-of-line parts of Value: the customary display format of a number and
// structural equality.
#include "services/value/value.h"

#include <algorithm>
#include <cmath>

namespace kova {

namespace {

// Integer places a number needs in its display form: 10 while the rounded integer
// part (with its sign) fits in 10 positions, else 20.
int integer_places(double d) {
  const bool fits = d >= 0 ? d < 9999999999.5 : d > -999999999.5;
  return fits || !std::isfinite(d) ? 10 : 20;
}

bool same_value_at(const Value& a, const Value& b, int depth) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Nil: return true;
    case Type::Char:
    case Type::Memo: return a.text() == b.text();
    case Type::Num: return a.number() == b.number() || (std::isnan(a.number()) && std::isnan(b.number()));
    case Type::Date: return a.day() == b.day();
    case Type::Logic: return a.truth() == b.truth();
    case Type::Array: {
      if (a.array_ptr() == b.array_ptr()) return true;
      if (!a.array_ptr() || !b.array_ptr()) return false;
      // Arrays may hold themselves; past this depth two distinct arrays count as different.
      if (depth > 64) return false;
      const Array& x = a.elements();
      const Array& y = b.elements();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!same_value_at(x[i], y[i], depth + 1)) return false;
      return true;
    }
  }
  return false;
}

}  // namespace

Value Value::num(double d, int dec) {
  dec = std::clamp(dec, 0, 255);
  const int places = integer_places(d);
  return num(d, dec > 0 ? places + 1 + dec : places, dec);
}

bool same_value(const Value& a, const Value& b) { return same_value_at(a, b, 0); }

}  // namespace kova
