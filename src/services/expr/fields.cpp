// The starting point of layout generation counts.
#include "services/expr/fields.h"

#include <random>

namespace kova {

uint64_t first_layout_generation() {
  std::random_device rd;
  const uint64_t r = (static_cast<uint64_t>(rd()) << 32) ^ rd();
  // Kept clear of 0 (no layout) and of the top of the range, so counting up from
  // here never wraps round.
  return (r >> 2) | 1;
}

}  // namespace kova
