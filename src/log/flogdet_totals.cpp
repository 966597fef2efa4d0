// The header totals of a log summed again from its live detail lines.
#include "log/flogdet_totals.h"

#include <cstdint>

#include "log/femp_edit.h"
#include "log/fopendb.h"
#include "services/runtime/runtime.h"

namespace kova {

namespace {

Value field(table::Area& area, const char* name) {
  table::Table& t = area.table();
  return t.get(t.field_index(name));
}

double number(table::Area& area, const char* name) {
  const Value v = field(area, name);
  return v.is_num() ? v.number() : 0;
}

// Pointer and order of an area, put back when the scope ends; moving the detail
// area back also moves the header and customer areas that follow it.
class PositionKeeper {
 public:
  explicit PositionKeeper(table::Area& area)
      : area_(area), order_(area.index_order()), recno_(area.recno()), eof_(area.eof()) {}
  ~PositionKeeper() {
    area_.set_order(order_);
    if (eof_)
      area_.go_to(area_.lastrec() + 1);
    else
      area_.go_to(recno_);
  }
  PositionKeeper(const PositionKeeper&) = delete;
  PositionKeeper& operator=(const PositionKeeper&) = delete;

 private:
  table::Area& area_;
  int order_;
  uint32_t recno_;
  bool eof_;
};

// A record lock let go however the scope is left, an error included.
class UnlockOnExit {
 public:
  explicit UnlockOnExit(table::Area& area) : area_(area) {}
  ~UnlockOnExit() { area_.unlock(); }
  UnlockOnExit(const UnlockOnExit&) = delete;
  UnlockOnExit& operator=(const UnlockOnExit&) = delete;

 private:
  table::Area& area_;
};

// The log number as its index holds it: the field's full width, so that "1001" does
// not also find "10010".
Value log_key(table::Area& area, const std::string& log) {
  const table::Table& t = area.table();
  const size_t width = t.fields()[static_cast<size_t>(t.field_index("LOG"))].len;
  std::string key = log.substr(0, width);
  key.resize(width, ' ');
  return Value::chr(key);
}

}  // namespace

LogTotals sum_live_lines(Runtime& rt, const std::string& log, double taxrate) {
  table::Area& lines = rt.db.area(kLogDetArea);
  PositionKeeper keep(lines);
  lines.set_order(1);
  LogTotals sums;
  const Value key = log_key(lines, log);
  if (!lines.seek(key)) return sums;
  while (!lines.eof() && field(lines, "LOG").text() == key.text()) {
    if (!lines.deleted()) {
      const double qty = number(lines, "QTY");
      const double amount = qty * number(lines, "PRICE");
      sums.subtotal += amount;
      const Value taxable = field(lines, "TAXABLE");
      if (taxable.is_logic() && taxable.truth()) sums.taxes += amount * taxrate;
      sums.weight += qty * number(lines, "WEIGHT");
    }
    lines.skip(1);
  }
  return sums;
}

void refresh_log_totals(Runtime& rt, const std::string& log) {
  if (log.find_first_not_of(' ') == std::string::npos) return;
  // The detail area is put back last: its relation then repositions the header.
  table::Area& lines = rt.db.area(kLogDetArea);
  PositionKeeper keep_lines(lines);
  table::Area& headers = rt.db.area(kLogHeadArea);
  PositionKeeper keep_headers(headers);
  headers.set_order(1);
  const Value key = log_key(headers, log);
  if (!headers.seek(key)) return;
  // The lines are summed under the header's lock: a station that changed a line of
  // this log after our sum began writes its own sum after ours, so the last one
  // written counts every line.
  lock_record_retrying(rt, headers);
  const UnlockOnExit unlock_header(headers);
  const double taxrate = number(headers, "TAXRATE");
  const LogTotals sums = sum_live_lines(rt, log, taxrate);
  // Summing moves the detail area, and the header follows it: find it again.
  headers.seek(key);
  headers.replace({{"SUBTOTAL", Value::num(sums.subtotal, 2)},
                   {"TAXES", Value::num(sums.taxes, 2)},
                   {"WEIGHT", Value::num(sums.weight, 3)}});
  headers.commit();
}

}  // namespace kova
