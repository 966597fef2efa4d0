// The table functions that expressions call (RECNO(), EOF(), ALIAS(), INDEXKEY(), ...),
// answered from the workspace's current (or a named) work area.
#include <cmath>

#include "services/expr/functions.h"
#include "services/table/workspace.h"
#include "services/value/date.h"
#include "services/value/error.h"

namespace kova::table {
namespace {

using Args = std::span<const Value>;

// Registers functions that read the workspace at the moment they are called, so they follow
// whichever area is current then, also one set for a while by AreaScope. Arguments pass through a
// few helpers first: a nil argument counts as left out, numbers are cut to whole ones, and
// area_arg() turns a number or alias into an area number. Most answers then come from the current
// Area or its table's header.
bool given(Args a, size_t i) { return i < a.size() && !a[i].is_nil(); }

// The caller must have seen with given() that the argument is there, since a[i] is not checked
// here. The fraction is cut off, so 2.9 gives 2; model is the text shown with a type mismatch.
int whole_arg(Args a, size_t i, const char* model) {
  if (!a[i].is_num()) throw RuntimeError(ErrorKind::TypeMismatch, model, {a[i]});
  double n = a[i].number();
  // Converting a double that does not fit an int is undefined, so large values are turned away
  // first. The negated test catches NaN too, for which both comparisons are false.
  if (!(n > -1e9 && n < 1e9)) return -1;
  return static_cast<int>(std::trunc(n));
}

// The area an optional argument names: a number or an alias; the current one when
// left out; 0 when it names none.
int area_arg(Workspace& ws, Args a, size_t i, const char* model) {
  if (!given(a, i)) return ws.selected();
  if (a[i].is_text()) return ws.area_of(a[i].text());
  int n = whole_arg(a, i, model);
  // Tested after the fraction is cut, so 0.5 also means the current area.
  if (n == 0) return ws.selected();
  return n >= 1 && n <= kWorkAreas ? n : 0;
}

Value count_value(uint32_t n) { return Value::num(static_cast<double>(n), 7, 0); }

}  // namespace

// The functions keep a reference to ws, so the workspace must live as long as they can be called.
void register_table_functions(Functions& funcs, Workspace& ws) {
  funcs.add("RECNO", [&ws](ExprContext&, Args) { return count_value(ws.current().recno()); });
  funcs.add("EOF", [&ws](ExprContext&, Args) { return Value::logic(ws.current().eof()); });
  funcs.add("BOF", [&ws](ExprContext&, Args) { return Value::logic(ws.current().bof()); });
  funcs.add("FOUND", [&ws](ExprContext&, Args) { return Value::logic(ws.current().found()); });
  funcs.add("DELETED", [&ws](ExprContext&, Args) { return Value::logic(ws.current().deleted()); });
  funcs.add("LASTREC", [&ws](ExprContext&, Args) { return count_value(ws.current().lastrec()); });
  funcs.add("RECCOUNT", [&ws](ExprContext&, Args) { return count_value(ws.current().lastrec()); });
  funcs.add("FCOUNT", [&ws](ExprContext&, Args) { return Value::num(ws.current().fcount()); });
  auto field_name = [&ws](ExprContext&, Args a) {
    // With no argument the name is empty rather than an error; whole_arg() must not be reached
    // then.
    if (!given(a, 0)) return Value::chr("");
    return Value::chr(ws.current().field_name(whole_arg(a, 0, "FIELDNAME(_1)")));
  };
  funcs.add("FIELDNAME", field_name);
  funcs.add("FIELD", field_name);
  funcs.add("ALIAS", [&ws](ExprContext&, Args a) {
    int n = area_arg(ws, a, 0, "ALIAS(_1)");
    // The two zeros differ: area_arg() gives 0 for no such area, but Workspace::alias(0) means the
    // current one. Without this test ALIAS(300) would answer the current alias instead of "".
    return Value::chr(n ? ws.alias(n) : std::string());
  });
  funcs.add("DBF", [&ws](ExprContext&, Args) { return Value::chr(ws.alias()); });
  funcs.add("USED", [&ws](ExprContext&, Args a) {
    int n = area_arg(ws, a, 0, "USED(_1)");
    // The same guard as in ALIAS: used(0) would answer for the current area.
    return Value::logic(n != 0 && ws.used(n));
  });
  funcs.add("SELECT", [&ws](ExprContext&, Args a) {
    if (!given(a, 0)) return Value::num(ws.selected());
    // Only a text is accepted here, so SELECT(3) is a type mismatch. SELECT("C") gives 3 even when
    // area 3 is empty, unless an open alias C lies elsewhere, and an unknown alias gives 0.
    if (!a[0].is_text()) throw RuntimeError(ErrorKind::TypeMismatch, "SELECT(_1)", {a[0]});
    return Value::num(ws.area_of(a[0].text()));
  });
  funcs.add("INDEXORD", [&ws](ExprContext&, Args) { return Value::num(ws.current().index_order()); });
  funcs.add("INDEXKEY", [&ws](ExprContext&, Args a) {
    // A missing argument is passed on as 0, the same as INDEXKEY(0).
    int n = given(a, 0) ? whole_arg(a, 0, "INDEXKEY(_1)") : 0;
    return Value::chr(ws.current().index_key(n));
  });
  funcs.add("INDEXEXT", [](ExprContext&, Args) { return Value::chr(".NTX"); });
  funcs.add("NETERR", [&ws](ExprContext&, Args) { return Value::logic(ws.neterr()); });
  funcs.add("LUPDATE", [&ws](ExprContext&, Args) {
    // An empty area has no table to ask, so this comes before table(); RECSIZE and HEADER answer 0
    // in that case.
    if (!ws.current().used()) return Value::date(kEmptyDate);
    const DbfHeader& h = ws.current().table().header();
    // A header without a year gives the empty date, and so does an impossible month or day, which
    // from_ymd() refuses.
    return Value::date(h.year > 0 ? date::from_ymd(h.year, h.month, h.day) : kEmptyDate);
  });
  funcs.add("RECSIZE", [&ws](ExprContext&, Args) {
    return Value::num(ws.current().used() ? ws.current().table().header().record_len : 0);
  });
  funcs.add("HEADER", [&ws](ExprContext&, Args) {
    return Value::num(ws.current().used() ? ws.current().table().header().header_len : 0);
  });
  // Locks change what other stations may do, so TYPE() must not take them.
  funcs.add_program("RLOCK", [&ws](ExprContext&, Args) { return Value::logic(ws.current().lock()); });
  // LOCK is a second name for RLOCK and makes the same call.
  funcs.add_program("LOCK", [&ws](ExprContext&, Args) { return Value::logic(ws.current().lock()); });
  funcs.add_program("FLOCK", [&ws](ExprContext&, Args) { return Value::logic(ws.current().flock()); });
}

}  // namespace kova::table
