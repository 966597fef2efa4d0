// Ctrl-U of the header browse: the log and every line of it deleted or recalled
// together, with the header's totals brought back to the sums of its lines on recall.
#include <string>

#include "log/femp_edit.h"
#include "log/flog.h"
#include "log/fopendb.h"
#include "log/panels.h"
#include "log/totals_fit.h"
#include "services/runtime/runtime.h"
#include "shell/helpers.h"

namespace kova::shiplog {

namespace {

struct Unlock {
  table::Area& a;
  ~Unlock() { a.unlock(); }
};

double number_of(const Value& v) { return v.is_num() ? v.number() : 0; }
bool text_is(const Value& v, const std::string& text) { return v.is_text() && v.text() == text; }

struct LineSums {
  double subtotal = 0, taxes = 0, weight = 0;
};

// Every line of `log` takes the header's new state; the sums are those of all of
// them, which after a recall are the log's live lines. With `change` false the lines
// are only summed.
LineSums toggle_lines(Runtime& rt, const std::string& log, bool recall, double taxrate, bool change = true) {
  LineSums sums;
  rt.db.select(kLogDetArea);
  table::Area& lines = rt.db.current();
  // The detail browse's searches may have left another order in control.
  const int order = lines.index_order();
  lines.set_order(1);
  lines.seek(Value::chr(log));
  while (!lines.eof() && text_is(rt.eval("C->LOG"), log)) {
    if (change) {
      lock_record_retrying(rt, lines);
      Unlock unlock{lines};
      if (recall)
        lines.recall();
      else
        lines.delete_record();
    }
    const double qty = number_of(rt.eval("C->QTY"));
    const double amount = qty * number_of(rt.eval("C->PRICE"));
    const Value taxable = rt.eval("C->TAXABLE");
    sums.subtotal += amount;
    sums.taxes += taxable.is_logic() && taxable.truth() ? amount * taxrate : 0;
    sums.weight += qty * number_of(rt.eval("C->WEIGHT"));
    lines.skip(1);
  }
  lines.set_order(order);
  return sums;
}

// A recall whose line sums the header's totals cannot hold: refused before anything
// changes, so the log stays deleted as a whole.
bool recall_overflows(Runtime& rt) {
  const Value log = rt.eval("B->LOG");
  const LineSums sums =
      toggle_lines(rt, log.is_text() ? log.text() : std::string(), true, number_of(rt.eval("B->TAXRATE")), false);
  rt.db.select(kLogHeadArea);
  if (totals_fit(rt, {.subtotal = sums.subtotal, .taxes = sums.taxes, .weight = sums.weight})) return false;
  refuse_line_change(rt, "Log Not Recalled!  Its Totals Cannot Hold The Sums Of Its Lines.");
  return true;
}

}  // namespace

int flog_delete_recall(Runtime& rt) {
  rt.db.select(kLogHeadArea);
  table::Area& headers = rt.db.current();
  if (headers.deleted() && recall_overflows(rt)) {
    rt.screen.set_cursor(false);
    f_sholog(rt);
    shell::statline2(rt);
    return 1;
  }
  lock_record_retrying(rt, headers);
  const bool recall = headers.deleted();
  {
    Unlock unlock{headers};
    if (recall)
      headers.recall();
    else
      headers.delete_record();
  }
  const Value log = rt.eval("B->LOG");
  const std::string log_text = log.is_text() ? log.text() : std::string();
  const LineSums sums = toggle_lines(rt, log_text, recall, number_of(rt.eval("B->TAXRATE")));
  rt.db.select(kLogHeadArea);
  lock_record_retrying(rt, headers);
  {
    Unlock unlock{headers};
    // A deleted log keeps the totals it had. A recalled one gets the sums of the lines
    // that came back with it (adding them to what it held would count them twice).
    if (recall)
      headers.replace({{"SUBTOTAL", Value::num(sums.subtotal, 2)},
                       {"TAXES", Value::num(sums.taxes, 2)},
                       {"WEIGHT", Value::num(sums.weight, 3)}});
  }
  rt.db.commit_all();
  rt.screen.set_cursor(false);
  f_sholog(rt);
  shell::statline2(rt);
  return 1;
}

}  // namespace kova::shiplog
