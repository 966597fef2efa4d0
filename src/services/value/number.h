// Numbers as the language shows and stores them: rounding half away from zero,
// STR, VAL and the display widths that results carry.
#pragma once

#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova::number {

// Rounds half away from zero at `places` decimals (negative places round to tens,
// hundreds ...), on the shortest decimal form of the double: 2.675 -> 2.68.
double round_half_away(double v, int places);

// STR(n, width, dec): right-aligned, rounded, width asterisks when it does not fit.
// A width beyond the longest character value (65535) is an expression error.
std::string str(double v, int width, int dec);
// STR(n): the value's own display width and decimals.
std::string str(const Value& n);

// VAL: leading blanks, sign, digits, point, digits; stops at anything else. The result
// carries as many decimals as the text has.
Value val(std::string_view text);

// Parses the stored text of a numeric field (blanks -> 0, '*' overflow -> 0).
double parse_field(std::string_view bytes);

// Display format of the result of an arithmetic operation.
NumFormat sum_format(const Value& a, const Value& b);      // + and -
NumFormat product_format(const Value& a, const Value& b);  // *
NumFormat quotient_format();                               // / and ** (SET DECIMALS 2)

}  // namespace kova::number
