// The round-by-round test of an action against a fault at every call: the fault (a
// crash, an error, or a child process killed) is injected at call 1, then 2, ...
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

namespace kova::test {

// Runs round(n, done) for n = 1, 2, ... until a round sets `done` (its action ran
// through without meeting the fault at call n); fails the test when `limit` rounds
// pass without that. Stops after the first round that fails: the rounds after it
// would only repeat its story. Returns the number of rounds run.
template <class Round>
uint64_t at_every_call_until_done(uint64_t limit, Round&& round) {
  bool done = false;
  uint64_t n = 0;
  while (!done) {
    if (++n > limit) {
      ADD_FAILURE() << "the action did not complete with a fault at any of its first " << limit << " calls";
      return limit;
    }
    round(n, done);
    if (::testing::Test::HasFailure()) break;
  }
  return n;
}

// Runs round(n) for n = first, ..., last: the calls of an action counted beforehand
// (or a fixed number of them), each of which must meet the fault. Stops after the
// first round that fails, as above.
template <class Round>
void at_each_call(uint64_t first, uint64_t last, Round&& round) {
  for (uint64_t n = first; n <= last; ++n) {
    round(n);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace kova::test
