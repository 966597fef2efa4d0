// Distinct colours for the program's colour variables, so that a check by colour name
// tells each one apart, and the attribute each one draws in.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "services/screen/color.h"

namespace kova::test {

inline const std::map<std::string, std::string>& distinct_colours() {
  static const std::map<std::string, std::string> colours = {
      {"WHITE", "W+/N"},   {"BLUE", "B+/N"},    {"GREEN", "G+/N"},    {"CYAN", "BG/N"},
      {"WBLINK", "W+*/R"}, {"INVERSE", "N/W"},  {"INVERSE1", "W+/B"}, {"INVERSE2", "N/BG"},
      {"RED", "R+/N"},     {"YELLOW", "GR+/N"}, {"MAGENTA", "RB+/N"}, {"RBLINK", "GR+*/R"},
  };
  return colours;
}

// The attribute that the colour variable `var` of distinct_colours() draws in.
inline uint8_t distinct_colour_attr(const std::string& var) {
  return parse_colors(distinct_colours().at(var), ColorSet{})[ColorSlot::Standard];
}

}  // namespace kova::test
