// FILE(), ADIR() and MEMOREAD() for expressions.
#include <algorithm>

#include "services/runtime/runtime.h"
#include "services/value/error.h"

namespace kova {
namespace {

// Gives argument `i` as text; a missing one fails like one of the wrong type, and the error
// carries the call's model and all its arguments.
std::string_view text_arg(std::span<const Value> args, size_t i, const char* model) {
  if (i >= args.size() || !args[i].is_text())
    throw RuntimeError(ErrorKind::TypeMismatch, model, std::vector<Value>(args.begin(), args.end()));
  return args[i].text();
}

// ADIR fills each array given, as far as it is long.
template <typename F>
void fill(std::span<const Value> args, size_t i, size_t n, F value_of) {
  if (i >= args.size() || !args[i].is_array()) return;
  Array& a = args[i].elements();
  // The shorter side sets the end: 5 files into an array of 3 store the first 3, and a longer
  // array keeps its remaining elements.
  for (size_t k = 0; k < n && k < a.size(); ++k) a[k] = value_of(k);
}

}  // namespace

// The functions keep a reference to `rt`, so it must live as long as they can be called.
void register_file_functions(Runtime& rt) {
  rt.funcs.add("FILE", [&rt](ExprContext&, std::span<const Value> args) {
    return Value::logic(rt.files.file(text_arg(args, 0, "FILE(_1)")));
  });
  rt.funcs.add("MEMOREAD", [&rt](ExprContext&, std::span<const Value> args) {
    return Value::chr(rt.files.memoread(text_arg(args, 0, "MEMOREAD(_1)")));
  });
  rt.funcs.add("ADIR", [&rt](ExprContext&, std::span<const Value> args) {
    std::string_view mask = args.empty() || args[0].is_nil() ? std::string_view("*.*") : text_arg(args, 0, "ADIR(_1)");
    auto found = rt.files.adir(mask);
    const size_t n = found.size();
    // The arrays go by position, and an argument that is not an array skips its column without
    // shifting the others.
    fill(args, 1, n, [&](size_t k) { return Value::chr(found[k].name); });
    fill(args, 2, n, [&](size_t k) { return Value::num(static_cast<double>(found[k].size)); });
    fill(args, 3, n, [&](size_t k) { return Value::date(found[k].date); });
    fill(args, 4, n, [&](size_t k) { return Value::chr(found[k].time); });
    // The count is of the files found, not stored, so a call with the mask alone tells how long
    // the arrays must be.
    return Value::num(static_cast<double>(n));
  });
}

}  // namespace kova
