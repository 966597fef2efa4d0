// The check that keeps a new detail line from overflowing its log's header totals: made
// before the line is stored, so a line the totals cannot hold leaves nothing behind.
#pragma once

#include <string>
#include <string_view>

#include "log/item_entry.h"

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// The SUBTOTAL, TAXES and WEIGHT of the header of `log` (LOGHEAD, area 2, found by log
// number); zero when it has none. The header area's pointer and order stay.
ItemSums header_totals(Runtime& rt, const std::string& log);

// The value that field `name` of LOGDET (area 3) would hold for `value`: rounded to
// its decimals.
double stored_value(Runtime& rt, const char* name, double value);

// True when each total fits its LOGHEAD field, width and decimals.
bool totals_fit(Runtime& rt, const ItemSums& totals);

// The refusal of a line too large for its log's totals: a row-24 message, the refusal
// tones and a wait of up to 4 seconds for a key; row 24 is cleared afterwards.
void refuse_oversized_line(Runtime& rt);
// The same refusal with its own message, for a line change the totals cannot take.
void refuse_line_change(Runtime& rt, std::string_view message);

}  // namespace kova::shiplog
