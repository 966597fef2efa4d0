// The log header totals kept from its detail lines: SUBTOTAL, TAXES and WEIGHT summed
// over the live lines of one log and stored in that log's header.
#pragma once

#include <string>

namespace kova {
class Runtime;

struct LogTotals {
  double subtotal = 0;  // quantity x price
  double taxes = 0;     // quantity x price x the header's TAXRATE, taxable lines only
  double weight = 0;    // quantity x unit weight
};

// The sums over the lines of LOGDET (area 3) whose LOG is `log`, deleted lines left
// out, with the header's tax rate.
LogTotals sum_live_lines(Runtime& rt, const std::string& log, double taxrate);

// Stores the sums of the live lines of `log` in its header (area 2, found by log
// number), under a record lock retried until granted, and commits. The pointers,
// orders and the current area stay as they were. Nothing happens when the log
// number is empty or has no header.
void refresh_log_totals(Runtime& rt, const std::string& log);

}  // namespace kova
