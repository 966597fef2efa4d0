// Helpers of the shell's screen tests: the attribute a colour variable stands for.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/runtime/runtime.h"
#include "services/screen/color.h"

namespace kova::test {

// The standard attribute of the colour string held by a variable (WHITE, YELLOW, ...).
inline uint8_t attr_of_var(Runtime& rt, std::string_view name) {
  const Value* v = rt.vars.find(name);
  return parse_colors(v != nullptr && v->is_text() ? v->text() : std::string(), ColorSet{})[ColorSlot::Standard];
}

inline uint8_t attr_of(std::string_view spec) { return parse_colors(spec, ColorSet{})[ColorSlot::Standard]; }

}  // namespace kova::test
