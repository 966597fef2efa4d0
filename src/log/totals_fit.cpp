// The header totals' room for a new line, and the refusal of a line that does not fit.
#include "log/totals_fit.h"

#include <cstdint>

#include "log/fopendb.h"
#include "services/runtime/runtime.h"
#include "services/value/number.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::shiplog {

namespace {

// Reads from the area's current record, so the caller positions it first; a value that is not a
// number counts as zero.
double field_number(table::Area& area, const char* name) {
  table::Table& t = area.table();
  const Value v = t.get(t.field_index(name));
  return v.is_num() ? v.number() : 0;
}

// Null when the table has no such field, which fits and stored_value take as no limit to apply.
const table::FieldDesc* field_desc(const table::Table& t, const char* name) {
  const int index = t.field_index(name);
  return index < 0 ? nullptr : &t.fields()[static_cast<size_t>(index)];
}

// Whether the field can store the value: its width and decimals hold the digits.
bool fits(const table::Table& t, const char* name, double value) {
  const table::FieldDesc* desc = field_desc(t, name);
  if (!desc) return true;
  // With a width of 8 and 2 decimals, 99999.99 just fits, while 100000.00 needs nine characters
  // and is refused, whether the text comes out too long or as asterisks.
  const std::string text = number::str(value, desc->len, desc->dec);
  return text.size() == static_cast<size_t>(desc->len) && text.find('*') == std::string::npos;
}

}  // namespace

// Borrows the header area for one seek: order, record number and end-of-table state are noted
// first and put back after the totals are read. The line count and unit weights stay zero.
ItemSums header_totals(Runtime& rt, const std::string& log) {
  table::Area& headers = rt.db.area(kLogHeadArea);
  const int order = headers.index_order();
  const uint32_t recno = headers.recno();
  const bool eof = headers.eof();
  headers.set_order(1);
  const table::Table& t = headers.table();
  const size_t width = static_cast<size_t>(field_desc(t, "LOG")->len);
  // Cut or padded to the full width of LOG, so that a short number cannot match the beginning of a
  // longer one.
  std::string key = log.substr(0, width);
  key.resize(width, ' ');
  ItemSums totals;
  if (!log.empty() && headers.seek(Value::chr(key)))
    totals = {.subtotal = field_number(headers, "SUBTOTAL"),
              .taxes = field_number(headers, "TAXES"),
              .weight = field_number(headers, "WEIGHT")};
  headers.set_order(order);
  // An area that stood past the end goes back there: with 20 records, to position 21.
  headers.go_to(eof ? headers.lastrec() + 1 : recno);
  return totals;
}

// Passes the value through the field's text form, so that sums use the digits the table will hold:
// 12.346 with 2 decimals gives 12.35.
double stored_value(Runtime& rt, const char* name, double value) {
  const table::FieldDesc* desc = field_desc(rt.db.area(kLogDetArea).table(), name);
  if (!desc) return value;
  return number::parse_field(number::str(value, desc->len, desc->dec));
}

// Expects the totals with the new line already added, not the line's own amounts.
bool totals_fit(Runtime& rt, const ItemSums& totals) {
  const table::Table& t = rt.db.area(kLogHeadArea).table();
  return fits(t, "SUBTOTAL", totals.subtotal) && fits(t, "TAXES", totals.taxes) && fits(t, "WEIGHT", totals.weight);
}

void refuse_oversized_line(Runtime& rt) {
  refuse_line_change(rt, "Line Not Added!  The Log's Totals Cannot Hold That Quantity and Price.");
}

void refuse_line_change(Runtime& rt, std::string_view message) {
  shell::use_colour(rt, "RBLINK");
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, message);
  shell::refusal_tones(rt);
  rt.keys.inkey(4);
  // WHITE stays current on return, whatever colour the caller had set.
  shell::use_colour(rt, "WHITE");
  rt.screen.clear_to_end_of_row(24, 0);
}

}  // namespace kova::shiplog
