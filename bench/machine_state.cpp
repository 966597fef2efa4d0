// The cache probe and the split of a pass's slices by the machine's state.
#include "bench/machine_state.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstring>

namespace kova::bench {

double thread_cpu_now() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

namespace {
constexpr size_t kProbeBytes = 64 * 1024;
constexpr int kProbeCopies = 16;

// Taken by value because nth_element reorders the vector. For an even count it gives the upper of
// the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}
}  // namespace

CacheProbe::CacheProbe() : from_(kProbeBytes, 'a'), to_(kProbeBytes, 'b') {}

double CacheProbe::gb_s() {
  const double t0 = thread_cpu_now();
  for (int k = 0; k < kProbeCopies; ++k) {
    std::memcpy(to_.data(), from_.data(), kProbeBytes);
    // Makes the compiler treat the copied bytes as used, so that it cannot drop the repeated
    // copies.
    benchmark::ClobberMemory();
  }
  const double took = thread_cpu_now() - t0;
  // 16 copies of 65,536 bytes are 1,048,576 bytes, so 15 µs gives about 70 GB/s. A clock that did
  // not advance gives 0.
  return took > 0 ? kProbeCopies * static_cast<double>(kProbeBytes) / took / 1e9 : 0;
}

StateSplit split_by_state(const std::vector<double>& per_item, const std::vector<double>& probe) {
  StateSplit out;
  if (per_item.empty() || per_item.size() != probe.size()) return out;
  std::vector<double> sorted = probe;
  std::sort(sorted.begin(), sorted.end());
  // With 100 slices this takes sorted[95]; if that is 60 GB/s, the line lies at 48. A high
  // percentile keeps slowed slices from lowering it.
  const double line = 0.8 * sorted[sorted.size() * 95 / 100];
  std::vector<double> fast, slow, probe_fast, probe_slow;
  for (size_t i = 0; i < per_item.size(); ++i) {
    (probe[i] >= line ? fast : slow).push_back(per_item[i]);
    (probe[i] >= line ? probe_fast : probe_slow).push_back(probe[i]);
  }
  out.fast_per_item = median(fast);
  out.slow_per_item = median(slow);
  out.slow_share = static_cast<double>(slow.size()) / static_cast<double>(per_item.size());
  out.probe_fast = median(probe_fast);
  out.probe_slow = median(probe_slow);
  return out;
}

}  // namespace kova::bench
