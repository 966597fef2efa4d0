// Internal to the value layer: the shortest decimal form of a double, rounded half
// away from zero, and a fast reader of decimal texts (VAL, stored numeric fields).
#pragma once

#include <string>
#include <string_view>

namespace kova::number::detail {

// A number written out with a fixed count of decimals.
struct FixedText {
  bool finite = true;
  bool negative = false;    // never set when the rounded value is zero
  std::string int_digits;   // no leading zeros; "0" when the integer part is zero
  std::string frac_digits;  // exactly the requested count of digits
};

// Rounds |v| half away from zero at `places` (>= 0) decimals of its shortest decimal
// form, so 2.675 gives "2" and "68".
FixedText to_fixed(double v, int places);

// A decimal text read from the front of `text`: blanks, optional sign, digits, point,
// digits. Stops at the first other byte; nothing readable gives 0.
struct ParsedNumber {
  double value = 0;
  int decimals = 0;  // digits after the point
};
ParsedNumber parse_decimal(std::string_view text, bool skip_nuls);

}  // namespace kova::number::detail
