// The round-by-round test of an action against a fault at every call: the fault (a
// crash or an error) is injected at call 1, then 2, ... until the action completes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

namespace kova::test {

// Runs round(n, done) for n = 1, 2, ... until a round sets `done` (its action ran
// through without meeting the fault at call n); fails the test when `limit` rounds
// pass without that, and stops at a round's fatal failure.
template <class Round>
void at_every_call_until_done(uint64_t limit, Round&& round) {
  bool done = false;
  for (uint64_t n = 1; !done; ++n) {
    ASSERT_LE(n, limit) << "the action did not complete with a fault at any of its first " << limit << " calls";
    round(n, done);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace kova::test
