// Internal to the value layer: a number laid into a numeric picture template
// ("999,999.99", "$$$$9.99"), with its sign and overflow asterisks.
#pragma once

#include <string>
#include <string_view>

namespace kova::picture::detail {

// True when the template has at least one digit position (9 # $ *).
bool has_digit_positions(std::string_view tmpl);

// The template with the number in it: integer digits right-aligned before the point,
// decimals rounded into the positions after it, '-' left of the first digit. When the
// number does not fit, every digit position shows '*'.
std::string format_number(double v, std::string_view tmpl);

}  // namespace kova::picture::detail
