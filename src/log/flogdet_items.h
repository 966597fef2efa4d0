// The item entry of the detail browse (its F3): inventory items chosen one after the
// other, each with its cost, price and quantity, become lines of the current log.
#pragma once

#include <string>

#include "services/value/value.h"

namespace kova {
class Runtime;

// What a new line takes from its log's header.
struct LogHeaderRef {
  std::string log;
  Value invoice;
  Value customer;
};

// The header the relation has positioned for the current line (area 2); an empty
// log number when there is none.
LogHeaderRef current_header(Runtime& rt);

// Runs the item chooser over INV (area 4) until Esc; each item chosen and confirmed on
// the cost, price and quantity box is appended to LOGDET (area 3) for `header`. After
// the loop the header's totals are summed again from its live lines. Returns the
// number of lines added; area 3 is current again.
int add_inventory_lines(Runtime& rt, const LogHeaderRef& header);

}  // namespace kova
