// COLORSET and the 18 public colour strings: the bright, normal and monochrome
// schemes, the custom table "COLORSET.DAT", and setting a colour by its variable name.
#pragma once

#include <array>
#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shell {

inline constexpr size_t kColourCount = 18;

// The colour variables in the order COLORSET assigns them (COLORSET.DAT's fields are
// these names with an X in front).
const std::array<std::string_view, kColourCount>& colour_names();

enum class ColourScheme { Bright, Normal, Mono };
// The scheme's string for each name of colour_names(), in that order.
const std::array<std::string_view, kColourCount>& scheme_strings(ColourScheme scheme);

// COLORSET: "COLORSET.DAT" in the current directory wins; else, on a colour display
// and without `nocolor`, the bright scheme when D_INTEN is true or the normal one;
// else monochrome. A colour table that cannot be read, or lacks a field, leaves the
// scheme's string in place rather than an unusable variable.
void colorset(Runtime& rt, bool nocolor);

// SET COLOR TO the value of a colour variable (WHITE, BLUE, ...). A variable that
// holds no text yet (COLORSET not run) leaves the colours as they are.
void use_colour(Runtime& rt, std::string_view name);

}  // namespace kova::shell
