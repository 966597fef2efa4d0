// The state the machine is in from moment to moment, for benchmarks on a shared host:
// a short copy inside the core's own cache, and the split of timed slices of work into
// those run while that copy was at its usual speed and those run while it was slowed.
#pragma once

#include <vector>

namespace kova::bench {

// The calling thread's CPU seconds (not the process's: other threads do not count).
double thread_cpu_now();

// GB/s of 16 copies of 64 KiB inside the core's second-level cache (about 15 µs). It
// touches no table and no main memory, so it slows only when something outside the
// process takes the core's caches or pipeline: another tenant of the host.
class CacheProbe {
 public:
  CacheProbe();
  double gb_s();

 private:
  std::vector<char> from_, to_;
};

// Slices of one pass, each with its cost per item and the probe taken right after it.
struct StateSplit {
  double fast_per_item = 0;  // median cost of the slices the probe found at full speed
  double slow_per_item = 0;  // median cost of the others (0 when there were none)
  double slow_share = 0;     // share of slices in the slowed state
  double probe_fast = 0;     // median probe GB/s in each state
  double probe_slow = 0;
};
// A slice is at full speed when its probe reached 80% of the pass's 95th percentile:
// the probe's speeds fall into two groups far apart, and that line lies between them.
StateSplit split_by_state(const std::vector<double>& per_item, const std::vector<double>& probe);

}  // namespace kova::bench
