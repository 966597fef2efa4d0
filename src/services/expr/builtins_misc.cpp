// Built-ins about values themselves: LEN, EMPTY, TYPE, VALTYPE; and NETNAME, the
// station's name on the network (the host name).
#include <unistd.h>

#include <climits>

#include "services/expr/builtin_args.h"
#include "services/expr/expression.h"

namespace kova::expr {

namespace {

// Only these four bytes count as blank; a zero byte or a form feed is content.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The test behind EMPTY, by type. Text is scanned up to its first non-blank byte, so text of
// length zero is empty too.
bool empty(const Value& v) {
  switch (v.type()) {
    case Type::Char:
    case Type::Memo:
      for (char c : v.text())
        if (!is_blank(c)) return false;
      return true;
    case Type::Num: return v.number() == 0;
    case Type::Date: return v.day() == kEmptyDate;
    case Type::Logic: return !v.truth();
    // An array value may hold no array at all, so the pointer is tested before the elements are
    // touched.
    case Type::Array: return !v.array_ptr() || v.elements().empty();
    case Type::Nil: return true;
  }
  return true;
}

std::string host_name() {
  // Zeroed, and one byte longer than the size passed on, so the name stays terminated even when it
  // fills the space. A failed call gives an empty text.
  char buf[HOST_NAME_MAX + 1] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

}  // namespace

void register_misc_functions(Functions& f) {
  f.add("LEN", [](ExprContext&, Args a) {
    if (a.empty()) mismatch();
    // Text is measured in bytes; a value that is not text has to pass array_arg.
    if (a[0].is_text()) return Value::num(static_cast<double>(a[0].text().size()));
    return Value::num(static_cast<double>(array_arg(a, 0).size()));
  });
  f.add("EMPTY", [](ExprContext&, Args a) { return Value::logic(a.empty() || empty(a[0])); });
  f.add("TYPE", [](ExprContext& ctx, Args a) { return Value::chr(type_of(ctx, text_arg(a, 0))); });
  f.add("VALTYPE",
        [](ExprContext&, Args a) { return Value::chr(std::string(1, a.empty() ? 'U' : a[0].type_letter())); });
  f.add("NETNAME", [](ExprContext&, Args) { return Value::chr(host_name()); });
}

}  // namespace kova::expr
