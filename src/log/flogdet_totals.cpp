// The header totals of a log changed by what one detail line action adds or takes off.
#include "log/flogdet_totals.h"

#include <cstdint>

#include "log/femp_edit.h"
#include "log/fopendb.h"
#include "services/runtime/runtime.h"

namespace kova::shiplog {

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

void add_to_log_totals(Runtime& rt, const std::string& log, const LogTotals& change) {
  if (log.find_first_not_of(' ') == std::string::npos) return;
  // The detail area is put back last: its relation then repositions the header.
  table::Area& lines = rt.db.area(kLogDetArea);
  PositionKeeper keep_lines(lines);
  table::Area& headers = rt.db.area(kLogHeadArea);
  PositionKeeper keep_headers(headers);
  headers.set_order(1);
  if (!headers.seek(log_key(headers, log))) return;
  // The totals are read under the header's lock, so that a change another station
  // made meanwhile is added to, not written over.
  lock_record_retrying(rt, headers);
  const UnlockOnExit unlock_header(headers);
  headers.replace({{"SUBTOTAL", Value::num(number(headers, "SUBTOTAL") + change.subtotal, 2)},
                   {"TAXES", Value::num(number(headers, "TAXES") + change.taxes, 2)},
                   {"WEIGHT", Value::num(number(headers, "WEIGHT") + change.weight, 3)}});
  headers.commit();
}

}  // namespace kova::shiplog
