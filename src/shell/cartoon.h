// CARTOON: the truck that now and then drives across the bottom of the main screen
// (when the units of the clock's seconds are 1, so about one call in ten).
#pragma once

#include <string>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shell {

// Returns the empty text; keys pressed while the truck drives are consumed.
std::string cartoon(Runtime& rt);

}  // namespace kova::shell
