// The item entry: the loop over the item chooser that turns each inventory item chosen
// and confirmed on the cost, price and quantity box into a detail line of one log.
#pragma once

#include <string>

#include "services/value/value.h"

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// What a new line takes from its log's header.
struct LogHeaderRef {
  std::string log;
  Value invoice;
  Value customer;
  double taxrate = 0;
};

// The header the log browse stands on (area 2); an empty log number when there is
// none.
LogHeaderRef current_header(Runtime& rt);

// What the lines added came to, from their stored values.
struct ItemSums {
  int lines = 0;
  double subtotal = 0;      // QTY x PRICE
  double taxes = 0;         // QTY x PRICE x the header's TAXRATE, taxable items only
  double weight = 0;        // QTY x the unit WEIGHT
  double unit_weights = 0;  // the unit WEIGHT once per line, whatever its QTY
};

// Runs the item chooser over INV (area 4) until Esc (or at once when INV is empty);
// each item chosen and not abandoned with Esc on the amount box is appended to LOGDET
// (area 3) for `header`. Draws its own frame in rows 11 to 24; the caller saves and
// restores the screen around it. The box's inputs are the scratch variables XTEMP1
// to XTEMP3, declared private in the caller's frame. Ends with area 4 current.
// `added_to` holds the header totals the sums will be added to (none for a new log,
// whose totals become the sums): a line they could not hold is refused, not stored.
ItemSums item_entry(Runtime& rt, const LogHeaderRef& header, const ItemSums& added_to = {});

}  // namespace kova::shiplog
