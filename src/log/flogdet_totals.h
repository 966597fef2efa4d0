// The log header totals as the detail browse's line actions change them: an amount,
// tax and weight added to what one log's header holds.
#pragma once

#include <string>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

struct LogTotals {
  double subtotal = 0;  // added to SUBTOTAL
  double taxes = 0;     // added to TAXES
  double weight = 0;    // added to WEIGHT
};

// Adds `change` to the SUBTOTAL, TAXES and WEIGHT of the header of `log` (area 2,
// found by log number), under a record lock retried until granted, and commits. What
// the header held - a total typed on its form included - is kept and added to. The
// pointers, orders and the current area stay as they were. Nothing happens when the
// log number is empty or has no header.
void add_to_log_totals(Runtime& rt, const std::string& log, const LogTotals& change);

}  // namespace kova::shiplog
