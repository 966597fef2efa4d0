// Prefix seeks on the ship-to name index of the LOGHEAD benchmark table: each seek
// positions on the record and reads every field of it. Alone (exclusive use) and as
// one of several stations (shared: every seek checks for other stations' changes).
#include <chrono>
#include <filesystem>

#include "bench/table_bench.h"

namespace {

using namespace kova;
using namespace kova::bench;
using Clock = std::chrono::steady_clock;

constexpr int kSeeks = 100'000;

// Arg 0: exclusive; 1: shared.
void BM_TableSeekShipname(benchmark::State& state) {
  const BenchData& data = bench_data();
  const bool shared = state.range(0) == 1;
  const std::string ntx = data.dir + "/LOGNAME.NTX";
  if (!std::filesystem::exists(ntx)) {
    OpenLogHead builder(data.dir + "/LOGHEAD.DBF", table::OpenMode::Exclusive);
    index_on(builder, "SHIPNAME", ntx, false);
  }
  OpenLogHead db(data.dir + "/LOGHEAD.DBF", shared ? table::OpenMode::Shared : table::OpenMode::Exclusive);
  const std::vector<std::string> sought = shipname_prefixes(db, kSeeks);
  table::NtxOptions o;
  o.shared = shared;
  o.clock = &db.clock;
  auto index = table::NtxFile::open(*db.io, ntx, o);
  table::Table& t = *db.table;
  uint64_t found = 0, bytes = 0;
  double total = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    table::NtxCursor c(*index);
    for (const std::string& s : sought) {
      if (!c.seek(s)) continue;
      ++found;
      t.go(c.recno());
      for (int i = 0; i < t.field_count(); ++i) {
        Value v = t.get(i);
        bytes += v.is_text() ? v.text().size() : 8;
      }
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(bytes);
  if (found != state.iterations() * static_cast<uint64_t>(kSeeks)) state.SkipWithError("a prefix was not found");
  report_rate(state, static_cast<double>(state.iterations()) * kSeeks, total);
}
BENCHMARK(BM_TableSeekShipname)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
