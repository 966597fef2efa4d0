// Internal to the value layer: the significant decimal digits of a double and their
// rounding, shared by the fixed-point writer and ROUND.
#pragma once

#include <cstdint>

namespace kova::number::detail {

// value = digit[0].digit[1]digit[2]... x 10^exp; count 0 means zero.
struct Digits {
  char digit[32] = {};
  int count = 0;
  int exp = 0;
};

// The shortest digits that read back as `a` (a >= 0).
Digits shortest_digits(double a);
// Rounds half away from zero at `places` decimals (negative: tens, hundreds ...).
void round_digits(Digits& d, int places);
// |a| (>= 0) times 10^places, rounded half away from zero, when that is sure to equal
// rounding its shortest decimal form; false when the caller must round the digits.
bool scaled_integer(double a, int places, uint64_t& k);
// The double nearest to the digits.
double digits_to_double(const Digits& d);

}  // namespace kova::number::detail
