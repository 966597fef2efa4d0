// Full scans of the LOGHEAD benchmark table in record order through the work area (GO
// TOP, SKIP until EOF): decoding every field of every record, and summing WEIGHT
// through the expression evaluator. Arg 1 turns the table's read-ahead on for the pass.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/machine_state.h"
#include "bench/table_bench.h"
#include "services/value/date.h"

namespace {

using namespace kova;
using namespace kova::bench;
using Clock = std::chrono::steady_clock;

// CRC-32 (the zlib one), so that the comparison script can check the values with
// Python's zlib.crc32 over a peer's output.
uint32_t crc32(uint32_t crc, std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Every record's decoded values as one line: fields joined by '|', C without trailing
// blanks, N with the field's decimals, D as YYYYMMDD (nothing when empty), L as T/F.
uint32_t values_checksum(table::Area& a) {
  table::Table& t = a.table();
  uint32_t crc = 0;
  std::string line;
  char num[64];
  for (a.go_top(); !a.eof(); a.skip(1)) {
    line.clear();
    for (int i = 0; i < t.field_count(); ++i) {
      if (i > 0) line += '|';
      const table::FieldDesc& f = t.fields()[static_cast<size_t>(i)];
      const Value v = t.get(i);
      switch (f.type) {
        case 'N': {
          const RawField raw = t.raw(i);
          if (std::string_view(raw.bytes, static_cast<size_t>(raw.len)).find_first_not_of(' ') ==
              std::string_view::npos)
            break;
          std::snprintf(num, sizeof num, "%.*f", f.dec, v.number());
          line += num;
          break;
        }
        case 'D': line += v.day() == kEmptyDate ? std::string() : date::dtos(v.day()); break;
        case 'L': line += v.truth() ? 'T' : 'F'; break;
        default: {
          std::string text = v.text();
          while (!text.empty() && text.back() == ' ') text.pop_back();
          line += text;
        }
      }
    }
    line += '\n';
    crc = crc32(crc, line);
  }
  return crc;
}

// One pass decoding every field of every record; its own function, so that
// bench/scan_instructions.sh can count the instructions of the pass alone.
[[gnu::noinline]] uint64_t scan_pass(table::Area& a, bool read_ahead, uint64_t& bytes) {
  table::Table& t = a.table();
  uint64_t seen = 0;
  t.set_read_ahead(read_ahead);
  for (a.go_top(); !a.eof(); a.skip(1)) {
    ++seen;
    for (int i = 0; i < t.field_count(); ++i) {
      Value v = t.get(i);
      bytes += v.is_text() ? v.text().size() : 8;
    }
  }
  t.set_read_ahead(false);
  return seen;
}

void BM_TableScanAllFields(benchmark::State& state) {
  const BenchData& data = bench_data();
  Station s;
  table::Area& a = s.use(data.dir + "/LOGHEAD.DBF", {}, true);
  uint64_t bytes = 0, seen = 0;
  double best = 1e300, cpu = 0;  // one pass per run: compare_sqlite.sh takes the median of runs
  for (auto _ : state) {
    auto t0 = Clock::now();
    const double c0 = cpu_now();
    seen += scan_pass(a, state.range(0) == 1, bytes);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    cpu = cpu_now() - c0;
  }
  if (seen != state.iterations() * uint64_t{data.records}) state.SkipWithError("the scan missed records");
  benchmark::DoNotOptimize(bytes);
  report_rate(state, data.records, best);
  report_cpu(state, data.records, cpu);
  // Untimed: what the pass decoded, for the script to check against a peer's values.
  char label[32];
  std::snprintf(label, sizeof label, "crc32=%08x", values_checksum(a));
  state.SetLabel(label);
}
BENCHMARK(BM_TableScanAllFields)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TableScanSumWeight(benchmark::State& state) {
  const BenchData& data = bench_data();
  Station s;
  table::Area& a = s.use(data.dir + "/LOGHEAD.DBF", {}, true);
  ExprContext& ctx = s.ws.expr_context();
  const Expression weight = Expression::compile("WEIGHT");
  double sum = 0, best = 1e300, cpu = 0;  // one pass per run: compare_sqlite.sh takes the median of runs
  uint64_t seen = 0;
  for (auto _ : state) {
    sum = 0;
    auto t0 = Clock::now();
    const double c0 = cpu_now();
    a.table().set_read_ahead(state.range(0) == 1);
    for (a.go_top(); !a.eof(); a.skip(1)) {
      ++seen;
      sum += weight.eval(ctx).number();
    }
    a.table().set_read_ahead(false);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    cpu = cpu_now() - c0;
  }
  if (seen != state.iterations() * uint64_t{data.records} || !(sum > 0)) state.SkipWithError("the scan missed records");
  state.counters["sum"] = sum;
  char label[48];
  std::snprintf(label, sizeof label, "sum=%.3f", sum);
  state.SetLabel(label);
  report_rate(state, data.records, best);
  report_cpu(state, data.records, cpu);
}
BENCHMARK(BM_TableScanSumWeight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The scan with read-ahead cut into slices of 2,000 records, each followed by the cache
// probe, so that every slice is known to have run in the machine's full-speed state or
// in its slowed one. On a shared host the slowed state comes and goes at any moment,
// mid-pass as well, lasts from milliseconds to many seconds and costs the scan up to
// twice its time: the figure of the full-speed slices is the scan's own cost, the share
// of slowed slices the host's. Passes repeat until 3,000,000 records have been read, so
// that a small table, too, gives several seconds in which to meet the full-speed state.
void BM_TableScanByMachineState(benchmark::State& state) {
  constexpr int kSlice = 2000;
  constexpr uint64_t kRecordsToRead = 3'000'000;
  const BenchData& data = bench_data();
  Station s;
  table::Area& a = s.use(data.dir + "/LOGHEAD.DBF", {}, true);
  table::Table& t = a.table();
  CacheProbe probe;
  std::vector<double> per_record, probes;
  uint64_t bytes = 0, seen = 0, passes = 0;
  double cpu = 0;
  for (auto _ : state) {
    do {
      t.set_read_ahead(true);
      for (a.go_top(); !a.eof();) {
        const double c0 = thread_cpu_now();
        int n = 0;
        for (; n < kSlice && !a.eof(); ++n, a.skip(1)) {
          for (int i = 0; i < t.field_count(); ++i) {
            Value v = t.get(i);
            bytes += v.is_text() ? v.text().size() : 8;
          }
        }
        const double took = thread_cpu_now() - c0;
        cpu += took;
        seen += static_cast<uint64_t>(n);
        per_record.push_back(took * 1e6 / n);
        probes.push_back(probe.gb_s());
      }
      t.set_read_ahead(false);
      ++passes;
    } while (seen < kRecordsToRead);
  }
  if (seen != passes * uint64_t{data.records}) state.SkipWithError("the scan missed records");
  benchmark::DoNotOptimize(bytes);
  report_cpu(state, static_cast<double>(seen), cpu);
  const StateSplit split = split_by_state(per_record, probes);
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["fast_us_per_op"] = split.fast_per_item;
  state.counters["slow_us_per_op"] = split.slow_per_item;
  state.counters["slow_share"] = split.slow_share;
  state.counters["probe_fast_gb_s"] = split.probe_fast;
  state.counters["probe_slow_gb_s"] = split.probe_slow;
}
BENCHMARK(BM_TableScanByMachineState)->Unit(benchmark::kMillisecond)->Iterations(1);

// The machine's own speed beside the scans, in the same process: a chain of integer
// steps in registers and copies of 128 MB through memory, timed by the process's CPU
// time, so that a scan that flips from run to run can be set beside what the same
// moment gives code that touches no table (bench/scan_spread.sh).
void BM_MachineSpeed(benchmark::State& state) {
  constexpr uint64_t kSteps = 200'000'000;
  constexpr size_t kBytes = size_t{128} << 20;
  constexpr int kCopies = 4;
  std::vector<char> from(kBytes, 'x'), to(kBytes, ' ');
  double step_ns = 0, copy_gb_s = 0;
  for (auto _ : state) {
    const double c0 = cpu_now();
    uint64_t x = 88172645463325252ull;
    for (uint64_t i = 0; i < kSteps; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
    }
    benchmark::DoNotOptimize(x);
    const double c1 = cpu_now();
    for (int k = 0; k < kCopies; ++k) {
      std::memcpy(to.data(), from.data(), kBytes);
      benchmark::ClobberMemory();
      from.swap(to);
    }
    const double c2 = cpu_now();
    step_ns = (c1 - c0) * 1e9 / static_cast<double>(kSteps);
    copy_gb_s = static_cast<double>(kCopies) * static_cast<double>(kBytes) / (c2 - c1) / 1e9;
  }
  state.counters["step_ns"] = step_ns;
  state.counters["copy_gb_s"] = copy_gb_s;
}
BENCHMARK(BM_MachineSpeed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
