// Index builds on the LOGHEAD benchmark table: the five log indexes one after another
// as INDEX ON builds them (key evaluated per record, sorted, file written), and the
// ship-to name index alone.
#include <chrono>

#include "bench/table_bench.h"
#include "data/layouts.h"

namespace {

using namespace kova;
using namespace kova::bench;
using Clock = std::chrono::steady_clock;

void BM_TableIndexFive(benchmark::State& state) {
  const BenchData& data = bench_data();
  OpenLogHead db(data.dir + "/LOGHEAD.DBF", table::OpenMode::Exclusive);
  double total = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const data::IndexSpec& ix : data::loghead().indexes) {
      auto file = index_on(db, std::string(ix.key), data.dir + "/" + std::string(ix.file), false);
      if (file->entry_count() != data.records) state.SkipWithError("an index lost entries");
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  report_seconds(state, total / static_cast<double>(state.iterations()));
  state.counters["records"] = data.records;
}
BENCHMARK(BM_TableIndexFive)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TableIndexShipname(benchmark::State& state) {
  const BenchData& data = bench_data();
  OpenLogHead db(data.dir + "/LOGHEAD.DBF", table::OpenMode::Exclusive);
  double total = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto file = index_on(db, "SHIPNAME", data.dir + "/LOGNAME.NTX", false);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    if (file->entry_count() != data.records) state.SkipWithError("the index lost entries");
  }
  report_seconds(state, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TableIndexShipname)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
