// Full scans of the LOGHEAD benchmark table in record order: decoding every field of
// every record, and summing WEIGHT through the expression evaluator.
#include <chrono>

#include "bench/table_bench.h"

namespace {

using namespace kova;
using namespace kova::bench;
using Clock = std::chrono::steady_clock;

void BM_TableScanAllFields(benchmark::State& state) {
  const BenchData& data = bench_data();
  OpenLogHead db(data.dir + "/LOGHEAD.DBF", table::OpenMode::Exclusive);
  table::Table& t = *db.table;
  const uint32_t count = t.record_count();
  uint64_t bytes = 0;
  double total = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (uint32_t r = 1; r <= count; ++r) {
      t.go(r);
      for (int i = 0; i < t.field_count(); ++i) {
        Value v = t.get(i);
        bytes += v.is_text() ? v.text().size() : 8;
      }
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  if (bytes == 0) state.SkipWithError("nothing read");
  report_rate(state, static_cast<double>(state.iterations()) * count, total);
}
BENCHMARK(BM_TableScanAllFields)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TableScanSumWeight(benchmark::State& state) {
  const BenchData& data = bench_data();
  OpenLogHead db(data.dir + "/LOGHEAD.DBF", table::OpenMode::Exclusive);
  table::Table& t = *db.table;
  const uint32_t count = t.record_count();
  const Expression weight = Expression::compile("WEIGHT");
  double sum = 0, total = 0;
  for (auto _ : state) {
    sum = 0;
    auto t0 = Clock::now();
    for (uint32_t r = 1; r <= count; ++r) {
      t.go(r);
      sum += weight.eval(*db.ctx).number();
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  if (!(sum > 0)) state.SkipWithError("the sum is not positive");
  state.counters["sum"] = sum;
  report_rate(state, static_cast<double>(state.iterations()) * count, total);
}
BENCHMARK(BM_TableScanSumWeight)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
