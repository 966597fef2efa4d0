// Log tables for the report tests: the first-run set-up's tables, indexes and report
// forms in the current directory, with headers and detail lines added by the test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/allhere.h"
#include "data/layouts.h"
#include "services/runtime/runtime.h"
#include "services/value/date.h"

namespace kova::test {

// The tables, their indexes and the shipped forms, as a first run leaves them.
inline void make_log_tables(Runtime& rt) {
  data::allhere(rt);
  rt.keys.keyboard("");
}

using Fields = std::vector<std::pair<std::string, Value>>;

// Appends a record to a table of the current directory with all of its indexes open.
inline void add_record(Runtime& rt, const data::TableLayout& layout, const Fields& fields) {
  std::vector<std::string> indexes;
  for (const data::IndexSpec& ix : layout.indexes) indexes.push_back(rt.host_path(std::string(ix.file)));
  rt.db.select(9);
  table::UseOptions opts;
  opts.indexes = indexes;
  opts.exclusive = true;
  rt.db.use(rt.host_path(std::string(layout.file)), opts);
  rt.db.current().append_blank();
  for (const auto& [name, v] : fields) rt.db.current().replace(name, v);
  rt.db.close_current();
  rt.db.select(1);
}

inline Value day(int y, int m, int d) { return Value::date(date::from_ymd(y, m, d)); }

inline void add_header(Runtime& rt, const std::string& log, const Value& date, const std::string& shipname,
                       double subtotal) {
  add_record(rt, data::loghead(),
             {{"LOG", Value::chr(log)},
              {"DATE", date},
              {"SHIPNAME", Value::chr(shipname)},
              {"SUBTOTAL", Value::num(subtotal, 2)},
              {"SHIPPER", Value::chr("UPS")}});
}

inline void add_line(Runtime& rt, const std::string& log, const std::string& item, const Value& date, double qty,
                     double price) {
  add_record(rt, data::logdet(),
             {{"LOG", Value::chr(log)},
              {"ITEM", Value::chr(item)},
              {"DATE", date},
              {"QTY", Value::num(qty, 0)},
              {"PRICE", Value::num(price, 2)},
              {"DESC", Value::chr("PART " + item)}});
}

}  // namespace kova::test
