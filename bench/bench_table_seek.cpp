// SEEK of name prefixes on the ship-to name index of the LOGHEAD benchmark table: each
// seek positions the work area on the record and reads every field of it. Alone
// (exclusive use) and as one of several stations (shared: every seek checks for other
// stations' changes).
#include <algorithm>
#include <chrono>
#include <cstring>

#include "bench/table_bench.h"

namespace {

using namespace kova;
using namespace kova::bench;
using Clock = std::chrono::steady_clock;

constexpr int kSeeks = 100'000;

// Arg 0: exclusive; 1: shared.
void BM_TableSeekShipname(benchmark::State& state) {
  const BenchData& data = bench_data();
  ensure_index(data.dir, "SHIPNAME", "LOGNAME.NTX");
  Station s;
  table::Area& a = s.use(data.dir + "/LOGHEAD.DBF", {data.dir + "/LOGNAME.NTX"}, state.range(0) == 0);
  table::Table& t = a.table();
  std::vector<Value> sought;
  for (std::string& p : shipname_prefixes(t, kSeeks)) sought.push_back(Value::chr(std::move(p)));
  const int name = t.field_index("SHIPNAME");
  uint64_t found = 0, bytes = 0;
  double best = 1e300, cpu = 0;  // one pass per run: compare_sqlite.sh takes the median of runs
  for (auto _ : state) {
    auto t0 = Clock::now();
    const double c0 = cpu_now();
    for (const Value& v : sought) {
      if (!a.seek(v)) continue;
      found += std::memcmp(t.raw(name).bytes, v.text().data(), v.text().size()) == 0;
      for (int i = 0; i < t.field_count(); ++i) {
        Value f = t.get(i);
        bytes += f.is_text() ? f.text().size() : 8;
      }
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    cpu = cpu_now() - c0;
  }
  benchmark::DoNotOptimize(bytes);
  if (found != state.iterations() * static_cast<uint64_t>(kSeeks))
    state.SkipWithError("a prefix was not found on a record that starts with it");
  report_rate(state, kSeeks, best);
  report_cpu(state, kSeeks, cpu);
}
BENCHMARK(BM_TableSeekShipname)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
