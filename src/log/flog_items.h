// The item entry of the shipping log: inventory items picked in the item chooser become
// detail lines of the current log, each with its cost, price and quantity asked for.
#pragma once

namespace kova {
class Runtime;

// What the lines added came to, from their stored values.
struct ItemSums {
  double subtotal = 0;  // QTY x PRICE
  double taxes = 0;     // QTY x PRICE x the header's TAXRATE, taxable items only
  double weight = 0;    // QTY x the unit WEIGHT
};

// The loop over the item chooser (area 4) that appends a LOGDET line (area 3) for
// each item chosen and not abandoned with Esc, tied to the current header of area 2
// (LOG, INVOICE, CUSTOMER). Draws its own frame in rows 11 to 24; the caller saves and
// restores the screen around it. Ends with area 4 current.
ItemSums log_item_entry(Runtime& rt);

}  // namespace kova
