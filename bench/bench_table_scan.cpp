// Full scans of the LOGHEAD benchmark table in record order through the work area (GO
// TOP, SKIP until EOF): decoding every field of every record, and summing WEIGHT
// through the expression evaluator. Arg 1 turns the table's read-ahead on for the pass.
#include <algorithm>
#include <chrono>

#include "bench/table_bench.h"

namespace {

using namespace kova;
using namespace kova::bench;
using Clock = std::chrono::steady_clock;

void BM_TableScanAllFields(benchmark::State& state) {
  const BenchData& data = bench_data();
  Station s;
  table::Area& a = s.use(data.dir + "/LOGHEAD.DBF", {}, true);
  table::Table& t = a.table();
  uint64_t bytes = 0, seen = 0;
  double best = 1e300;  // the best pass: the machine is shared
  for (auto _ : state) {
    auto t0 = Clock::now();
    t.set_read_ahead(state.range(0) == 1);
    for (a.go_top(); !a.eof(); a.skip(1)) {
      ++seen;
      for (int i = 0; i < t.field_count(); ++i) {
        Value v = t.get(i);
        bytes += v.is_text() ? v.text().size() : 8;
      }
    }
    t.set_read_ahead(false);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  if (seen != state.iterations() * uint64_t{data.records}) state.SkipWithError("the scan missed records");
  benchmark::DoNotOptimize(bytes);
  report_rate(state, data.records, best);
}
BENCHMARK(BM_TableScanAllFields)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TableScanSumWeight(benchmark::State& state) {
  const BenchData& data = bench_data();
  Station s;
  table::Area& a = s.use(data.dir + "/LOGHEAD.DBF", {}, true);
  ExprContext& ctx = s.ws.expr_context();
  const Expression weight = Expression::compile("WEIGHT");
  double sum = 0, best = 1e300;  // the best pass: the machine is shared
  uint64_t seen = 0;
  for (auto _ : state) {
    sum = 0;
    auto t0 = Clock::now();
    a.table().set_read_ahead(state.range(0) == 1);
    for (a.go_top(); !a.eof(); a.skip(1)) {
      ++seen;
      sum += weight.eval(ctx).number();
    }
    a.table().set_read_ahead(false);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  if (seen != state.iterations() * uint64_t{data.records} || !(sum > 0)) state.SkipWithError("the scan missed records");
  state.counters["sum"] = sum;
  report_rate(state, data.records, best);
}
BENCHMARK(BM_TableScanSumWeight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
