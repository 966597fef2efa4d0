// FLOGDET: the keys of the detail browse - one line deleted or recalled, lines added
// from the inventory or off it, a line edited, searches - and the browse itself.
#include "log/flogdet.h"

#include <string>
#include <vector>

#include "log/f_append.h"
#include "log/femp_edit.h"
#include "log/finder.h"
#include "log/flogdet_totals.h"
#include "log/fopendb.h"
#include "log/form_frame.h"
#include "log/item_entry.h"
#include "log/logger.h"
#include "log/panels.h"
#include "log/totals_fit.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_keys.h"
#include "shell/helpers_screen.h"

namespace kova::shiplog {

namespace {

Value field_value(table::Area& area, const char* name) {
  table::Table& t = area.table();
  return t.get(t.field_index(name));
}

std::string text_field(table::Area& area, const char* name) {
  const Value v = field_value(area, name);
  return v.is_text() ? v.text() : std::string();
}

double number_of(const Value& v) { return v.is_num() ? v.number() : 0; }
double number_field(table::Area& area, const char* name) { return number_of(field_value(area, name)); }

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

void repaint_panel_and_status(Runtime& rt) {
  rt.screen.set_cursor(false);
  f_shodet(rt);
  shell::statline2(rt);
}

// Ctrl-U: the line's mark turned over, and its amount and tax taken off its log's
// header (or put back on it). The header's weight stays as it is. A change that the
// header's totals cannot hold (a quantity grown on the form, say) leaves the line and
// the totals as they are.
int toggle_line(Runtime& rt) {
  table::Area& lines = rt.db.current();
  lock_record_retrying(rt, lines);
  const bool recalling = lines.deleted();
  const double amount = number_field(lines, "PRICE") * number_field(lines, "QTY");
  // The rate of the log the line belongs to, which the relation has found for it.
  const Value taxable = field_value(lines, "TAXABLE");
  const double rate = taxable.is_logic() && taxable.truth() ? number_of(rt.eval("B->TAXRATE")) : 0;
  const double sign = recalling ? 1 : -1;
  const LogTotals change{sign * amount, sign * amount * rate, 0};
  const std::string log = text_field(lines, "LOG");
  if (!blank(log) && !rt.db.area(kLogHeadArea).eof()) {
    const ItemSums held = header_totals(rt, log);
    if (!totals_fit(
            rt,
            {.subtotal = held.subtotal + change.subtotal, .taxes = held.taxes + change.taxes, .weight = held.weight})) {
      lines.unlock();
      refuse_line_change(rt, recalling ? "Line Not Recalled!  The Log's Totals Cannot Hold Its Quantity and Price."
                                       : "Line Not Deleted!  The Log's Totals Cannot Hold Its Quantity and Price.");
      repaint_panel_and_status(rt);
      return dbedit_result::kContinue;
    }
  }
  if (recalling)
    lines.recall();
  else
    lines.delete_record();
  lines.unlock();
  lines.commit();
  add_to_log_totals(rt, log, change);
  repaint_panel_and_status(rt);
  return dbedit_result::kContinue;
}

// The log that new lines join: the current line's, or the one the browse was opened
// for when that log had no lines.
LogHeaderRef target_log(Runtime& rt, const LogHeaderRef* lines_for) {
  return lines_for ? *lines_for : current_header(rt);
}

// F3: lines from the inventory for the log of the current line.
int add_from_inventory(Runtime& rt, const LogHeaderRef* lines_for) {
  const LogHeaderRef header = target_log(rt, lines_for);
  // A line needs a header to belong to; without one it would count in no log.
  if (blank(header.log)) {
    shell::refusal_tones(rt);
    return dbedit_result::kContinue;
  }
  const std::string screen = rt.screen.save();
  ItemSums sums;
  {
    ProcFrame frame(rt, "FLOGDET");
    // A line the header's totals could not hold is refused before it is stored.
    sums = item_entry(rt, header, header_totals(rt, header.log));
  }
  // Added to what the header holds. Here a line's weight is its unit weight, once
  // whatever its quantity, and a weight alone (lines without price) is not stored.
  rt.db.select(kLogDetArea);
  if (sums.subtotal != 0 || sums.taxes != 0)
    add_to_log_totals(rt, header.log, {sums.subtotal, sums.taxes, sums.unit_weights});
  rt.screen.restore(screen);
  rt.db.select(kLogDetArea);
  shell::use_colour(rt, "WHITE");
  shell::statline2(rt);
  f_shodet(rt);
  return dbedit_result::kRepaint;
}

// Ctrl-N: a blank line of the current log, filled in on the form.
int add_off_inventory(Runtime& rt, const LogHeaderRef* lines_for) {
  const LogHeaderRef header = target_log(rt, lines_for);
  if (blank(header.log)) {
    shell::refusal_tones(rt);
    return dbedit_result::kContinue;
  }
  const std::string screen = rt.screen.save();
  draw_form_frame(rt, {.title = "[ NON-INVENTORY ADD - DETAIL ITEM ]"});
  if (f_append(rt)) {
    table::Area& lines = rt.db.current();
    lock_record_retrying(rt, lines);
    lines.replace({{"DATE", rt.eval("DATE()")},
                   {"LOG", Value::chr(header.log)},
                   {"CUSTOMER", header.customer},
                   {"INVOICE", header.invoice},
                   {"TAXABLE", Value::logic(true)}});
    lines.unlock();
    lines.commit();
    shell::use_colour(rt, "WHITE");
    // The header totals stay: the amounts typed on the form do not reach them.
    fempedit(rt);
  }
  rt.screen.restore(screen);
  repaint_panel_and_status(rt);
  return dbedit_result::kRepaint;
}

// F2 or Enter: the line on the form. A quantity or price changed there leaves the
// header totals as they are.
int edit_line(Runtime& rt) {
  table::Area& lines = rt.db.current();
  if (lines.eof()) return dbedit_result::kContinue;
  const std::string screen = rt.screen.save();
  draw_form_frame(rt, {.title = "[ FULL SCREEN EDIT ]"});
  shell::use_colour(rt, "WHITE");
  fempedit(rt);
  rt.screen.restore(screen);
  f_shodet(rt);
  return dbedit_result::kContinue;
}

// The row-24 notice before the browse opens at the top of the detail table.
void notice(Runtime& rt, const std::string& message, const std::vector<std::pair<double, double>>& tones) {
  shell::use_colour(rt, "RBLINK");
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, message);
  for (const auto& [frequency, ticks] : tones) shell::ttone(rt, frequency, ticks);
  rt.keys.inkey(4);
  shell::use_colour(rt, "WHITE");
  rt.screen.clear_to_end_of_row(24, 0);
}

std::vector<std::string> field_names(const table::Area& area) {
  std::vector<std::string> names;
  for (int i = 1; i <= area.fcount(); ++i) names.push_back(area.field_name(i));
  return names;
}

}  // namespace

int flogdet(Runtime& rt, int mode, int column) { return flogdet(rt, mode, column, nullptr); }

int flogdet(Runtime& rt, int mode, int /*column*/, const LogHeaderRef* lines_for) {
  ProcFrame frame(rt, "FLOGDET");
  if (mode >= dbedit_mode::kIdle && mode <= dbedit_mode::kEmpty) {
    rt.keys.set_key(key::kUp, {});
    rt.keys.set_key(key::kDown, {});
    repaint_panel_and_status(rt);
    return dbedit_result::kContinue;
  }
  if (mode != dbedit_mode::kException) return dbedit_result::kContinue;
  const int key = rt.keys.lastkey();
  table::Area& lines = rt.db.current();
  if (key == key::kCtrlU) return lines.eof() ? dbedit_result::kContinue : toggle_line(rt);
  if (key == key::kF3) return add_from_inventory(rt, lines_for);
  if (key == key::kCtrlN) return add_off_inventory(rt, lines_for);
  if (key == key::kF2 || key == key::kEnter) return edit_line(rt);
  if (key <= key::kF5 && key >= key::kF9) {
    finder(rt, 3);
    shell::statline2(rt);
    f_shodet(rt);
    return dbedit_result::kRepaint;
  }
  if (shell::isdata(key) && !lines.eof() && lines.lastrec() > 0) {
    finderx(rt);
    f_shodet(rt);
    shell::statline2(rt);
    return dbedit_result::kRepaint;
  }
  if (key == key::kEsc) return dbedit_result::kQuit;
  return dbedit_result::kContinue;
}

void log_details(Runtime& rt) {
  const std::string screen = rt.screen.save();
  table::Area& headers = rt.db.area(kLogHeadArea);
  const std::string log = text_field(headers, "LOG");
  const LogHeaderRef chosen = current_header(rt);
  // The lines find their header through the log-number index and their customer
  // through the customer-number index, whatever order the header browse was in.
  const int header_order = headers.index_order();
  headers.clear_relations();
  headers.set_order(1);
  rt.db.area(kCustomerArea).set_order(1);
  rt.db.select(kLogDetArea);
  table::Area& lines = rt.db.current();
  lines.clear_relations();
  lines.set_relation("log", "B");
  lines.set_relation("customer", "A");
  lines.set_order(1);
  lines.seek(Value::chr(log));

  if (blank(log)) {
    notice(rt, "Need something in the LOG field!  It ties the Header Record with the Detail.",
           {{1333, 1}, {3333, 1}, {2333, 3}});
    lines.go_top();
  }
  // A log without lines: the browse shows the table from its top, but the lines added
  // in it are this log's, not those of whatever line stands there.
  const bool without_lines = lines.eof() && !blank(log);
  if (lines.eof()) {
    notice(rt, "No Detail Found For This Shipping Log Number: " + std::string(text::rtrim(log)) + "!", {{3333, 2}});
    lines.go_top();
  }

  f_shodet(rt, true);
  const std::vector<std::string> names = field_names(lines);
  shell::use_colour(rt, "WHITE");
  shell::statline2(rt);
  DbeditStyle style;
  style.heading_sep = std::string(kLogHeadingSep);
  style.column_sep = std::string(kLogColumnSep);
  rt.dbedit(
      kLogBrowseTop, kLogBrowseLeft, kLogBrowseBottom, kLogBrowseRight, names,
      [&rt, &chosen, without_lines](int mode, int column) {
        return flogdet(rt, mode, column, without_lines ? &chosen : nullptr);
      },
      style);

  rt.screen.restore(screen);
  rt.db.select(kLogDetArea);
  rt.db.current().clear_relations();
  rt.db.select(kCustomerArea);
  rt.db.current().set_order(1);
  rt.db.select(kLogHeadArea);
  headers.clear_relations();
  headers.set_order(header_order);
  headers.set_relation("customer", "A");
  shell::use_colour(rt, "WHITE");
  shell::statline2(rt);
  f_sholog(rt);
}

}  // namespace kova::shiplog
