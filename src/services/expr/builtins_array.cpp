// Built-in array functions: ASCAN, ASORT, AINS, ADEL, AFILL, ACOPY, ARRAY, AADD and
// ASIZE. Arrays are shared, so these change the caller's array in place.
#include <algorithm>
#include <unordered_set>

#include "services/expr/builtin_args.h"
#include "services/value/compare.h"

namespace kova::expr {

namespace {

// Most elements one array may hold, so ARRAY(1e9) is an error, not exhausted memory.
constexpr int64_t kMaxElements = 1 << 16;

// True when `target` can be reached from v through the arrays it holds.
bool reaches(const Value& v, const Array* target) {
  std::vector<const Array*> todo;
  std::unordered_set<const Array*> seen;
  if (v.is_array() && v.array_ptr()) todo.push_back(v.array_ptr().get());
  while (!todo.empty()) {
    const Array* a = todo.back();
    todo.pop_back();
    if (a == target) return true;
    if (!seen.insert(a).second) continue;
    for (const Value& e : *a)
      if (e.is_array() && e.array_ptr()) todo.push_back(e.array_ptr().get());
  }
  return false;
}

// Arrays are counted references without a collector: an array that came to hold
// itself, directly or through others, would never be freed. Storing one is refused.
void check_no_cycle(const Value& v, const Array& into) {
  if (reaches(v, &into)) bad_argument();
}

struct Range {
  size_t begin = 0, end = 0;  // 0-based, end exclusive
};

// The [start [, count]] arguments at position i over an array of n elements.
Range range_arg(Args a, size_t i, size_t n) {
  const int64_t start = given(a, i) ? whole(num_arg(a, i)) : 1;
  if (start < 1 || start > static_cast<int64_t>(n)) return {};
  const int64_t rest = static_cast<int64_t>(n) - start + 1;
  const int64_t count = given(a, i + 1) ? std::clamp<int64_t>(whole(num_arg(a, i + 1)), 0, rest) : rest;
  return {static_cast<size_t>(start - 1), static_cast<size_t>(start - 1 + count)};
}

Value ascan(ExprContext& ctx, Args a) {
  const Array& arr = array_arg(a, 0);
  const Value v = a.size() > 1 ? a[1] : Value();
  const Range r = range_arg(a, 2, arr.size());
  for (size_t i = r.begin; i < r.end && i < arr.size(); ++i) {
    const Value& e = arr[i];
    const bool comparable = (e.is_text() && v.is_text()) || e.type() == v.type();
    if (comparable && compare::equal(e, v, ctx.exact)) return Value::num(static_cast<double>(i + 1));
  }
  return Value::num(0);
}

// Order of ASORT: values of one type by value (texts by their bytes); values of
// different types by type letter, which keeps the sort a strict weak order.
bool sorts_before(const Value& x, const Value& y) {
  const bool tx = x.is_text(), ty = y.is_text();
  if (tx && ty) return compare::compare(x, y, true) < 0 || (compare::compare(x, y, true) == 0 && x.text() < y.text());
  if (x.type() != y.type() || x.is_array() || x.is_nil()) {
    const char lx = tx ? 'C' : x.type_letter(), ly = ty ? 'C' : y.type_letter();
    return lx < ly;
  }
  return compare::compare(x, y, true) < 0;
}

Value asort(Args a) {
  Array& arr = array_arg(a, 0);
  const Range r = range_arg(a, 1, arr.size());
  std::stable_sort(arr.begin() + static_cast<std::ptrdiff_t>(r.begin), arr.begin() + static_cast<std::ptrdiff_t>(r.end),
                   sorts_before);
  return a[0];
}

Value shift(Args a, bool insert) {
  Array& arr = array_arg(a, 0);
  const int64_t n = whole(num_arg(a, 1));
  if (n >= 1 && n <= static_cast<int64_t>(arr.size())) {
    auto at = arr.begin() + static_cast<std::ptrdiff_t>(n - 1);
    if (insert) {
      std::rotate(at, arr.end() - 1, arr.end());
      *at = Value();
    } else {
      std::rotate(at, at + 1, arr.end());
      arr.back() = Value();
    }
  }
  return a[0];
}

Value afill(Args a) {
  Array& arr = array_arg(a, 0);
  const Value v = a.size() > 1 ? a[1] : Value();
  const Range r = range_arg(a, 2, arr.size());
  if (r.begin < r.end) check_no_cycle(v, arr);
  for (size_t i = r.begin; i < r.end; ++i) arr[i] = v;
  return a[0];
}

// ACOPY(source, target [, start [, count [, target start]]]): returns the target.
Value acopy(Args a) {
  const Array& src = array_arg(a, 0);
  Array& dst = array_arg(a, 1);
  const Range r = range_arg(a, 2, src.size());
  int64_t to = given(a, 4) ? whole(num_arg(a, 4)) : 1;
  if (to < 1) return a[1];
  const Array copy(src.begin() + static_cast<std::ptrdiff_t>(r.begin),
                   src.begin() + static_cast<std::ptrdiff_t>(r.end));
  for (const Value& e : copy) check_no_cycle(e, dst);
  for (size_t i = 0; i < copy.size() && to <= static_cast<int64_t>(dst.size()); ++i, ++to)
    dst[static_cast<size_t>(to - 1)] = copy[i];
  return a[1];
}

size_t element_count(double v) {
  const int64_t n = whole(v);
  if (n < 0 || n > kMaxElements) bad_argument();
  return static_cast<size_t>(n);
}

Value make_array(Args dims, size_t level, int64_t& budget) {
  const size_t n = element_count(num_arg(dims, level));
  budget -= static_cast<int64_t>(n);
  if (budget < 0) bad_argument();
  Value v = Value::array(n);
  if (level + 1 < dims.size())
    for (Value& e : v.elements()) e = make_array(dims, level + 1, budget);
  return v;
}

}  // namespace

void register_array_functions(Functions& f) {
  f.add("ASCAN", ascan);
  f.add("ASORT", [](ExprContext&, Args a) { return asort(a); });
  f.add("AINS", [](ExprContext&, Args a) { return shift(a, true); });
  f.add("ADEL", [](ExprContext&, Args a) { return shift(a, false); });
  f.add("AFILL", [](ExprContext&, Args a) { return afill(a); });
  f.add("ACOPY", [](ExprContext&, Args a) { return acopy(a); });
  f.add("ARRAY", [](ExprContext&, Args a) {
    if (a.empty()) mismatch();
    int64_t budget = kMaxElements;
    return make_array(a, 0, budget);
  });
  f.add("AADD", [](ExprContext&, Args a) {
    Array& arr = array_arg(a, 0);
    if (static_cast<int64_t>(arr.size()) >= kMaxElements) bad_argument();
    const Value v = a.size() > 1 ? a[1] : Value();
    check_no_cycle(v, arr);
    arr.push_back(v);
    return v;
  });
  f.add("ASIZE", [](ExprContext&, Args a) {
    Array& arr = array_arg(a, 0);
    const int64_t n = std::max<int64_t>(0, whole(num_arg(a, 1)));
    arr.resize(element_count(static_cast<double>(n)));
    return a[0];
  });
}

}  // namespace kova::expr
