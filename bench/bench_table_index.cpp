// Index builds on the LOGHEAD benchmark table through the work area's INDEX ON (key
// evaluated per record, sorted, file written): the five log indexes one after another,
// and the ship-to name index alone.
#include <algorithm>
#include <chrono>

#include "bench/table_bench.h"
#include "data/layouts.h"

namespace {

using namespace kova;
using namespace kova::bench;
using Clock = std::chrono::steady_clock;

void BM_TableIndexFive(benchmark::State& state) {
  const BenchData& data = bench_data();
  Station s;
  table::Area& a = s.use(data.dir + "/LOGHEAD.DBF", {}, true);
  double best = 1e300, cpu = 0;  // one pass per run: compare_sqlite.sh takes the median of runs
  for (auto _ : state) {
    auto t0 = Clock::now();
    const double c0 = cpu_now();
    for (const data::IndexSpec& ix : data::loghead().indexes) {
      a.index_on(ix.key, data.dir + "/" + std::string(ix.file), false);
      if (a.index_file(1)->entry_count() != data.records) state.SkipWithError("an index lost entries");
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    cpu = cpu_now() - c0;
  }
  report_seconds(state, best);
  report_cpu(state, 1, cpu);
  state.counters["records"] = data.records;
}
BENCHMARK(BM_TableIndexFive)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TableIndexShipname(benchmark::State& state) {
  const BenchData& data = bench_data();
  Station s;
  table::Area& a = s.use(data.dir + "/LOGHEAD.DBF", {}, true);
  double best = 1e300, cpu = 0;  // one pass per run: compare_sqlite.sh takes the median of runs
  for (auto _ : state) {
    auto t0 = Clock::now();
    const double c0 = cpu_now();
    a.index_on("SHIPNAME", data.dir + "/LOGNAME.NTX", false);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    cpu = cpu_now() - c0;
    if (a.index_file(1)->entry_count() != data.records) state.SkipWithError("the index lost entries");
  }
  report_seconds(state, best);
  report_cpu(state, 1, cpu);
}
BENCHMARK(BM_TableIndexShipname)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
