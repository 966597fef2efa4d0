// The shipping log at a million headers: how long Ctrl-N takes to find the highest log
// number in LOGHEAD.NTX and to append the numbered record, in work per operation.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/loghead_gen.h"
#include "log/f_append.h"
#include "services/runtime.h"
#include "support/session/session.h"

namespace {

using namespace kova;

constexpr uint64_t kSeed = 20240315;

uint32_t header_count() {
  const char* n = std::getenv("KOVA_BENCH_RECORDS");
  return n ? static_cast<uint32_t>(std::strtoul(n, nullptr, 10)) : 1000000u;
}

// LOGHEAD with its LOG index, made once per program in a folder of its own.
struct LogData {
  std::string dir;
  LogData() {
    dir = (std::filesystem::temp_directory_path() / ("kova-bench-log-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    bench::generate_loghead(dir, header_count(), kSeed);
  }
  ~LogData() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

LogData& log_data() {
  static LogData data;
  return data;
}

// A station with LOGHEAD open on LOGHEAD.NTX (rebuilt, so every run starts alike).
struct Station {
  test::Session session;
  table::Area* area = nullptr;
  Station() {
    const std::string dbf = log_data().dir + "/LOGHEAD.DBF";
    const std::string ntx = log_data().dir + "/LOGHEAD.NTX";
    Runtime& rt = session.rt();
    rt.db.use(dbf, {});
    rt.db.current().index_on("LOG", ntx, false);
    rt.db.close_current();
    table::UseOptions o;
    o.indexes = {ntx};
    rt.db.use(dbf, o);
    area = &rt.db.current();
  }
};

void BM_HighestLogNumber(benchmark::State& state) {
  Station st;
  double highest = 0;
  for (auto _ : state) {
    highest = highest_number(*st.area, "LOG");
    benchmark::DoNotOptimize(highest);
  }
  state.counters["highest"] = highest;
  state.counters["headers"] = static_cast<double>(st.area->lastrec());
}
BENCHMARK(BM_HighestLogNumber)->Unit(benchmark::kMillisecond);

// Ctrl-N's work up to the numbered new record: the file lock, the blank record, the
// highest number + 1 stored under the lock, and the index kept up to date.
void BM_CtrlNNumberedAppend(benchmark::State& state) {
  Station st;
  for (auto _ : state) {
    const bool appended = f_append_numbered(st.session.rt(), "LOG");
    benchmark::DoNotOptimize(appended);
  }
  state.counters["headers"] = static_cast<double>(st.area->lastrec());
  state.counters["last LOG"] = highest_number(*st.area, "LOG");
}
BENCHMARK(BM_CtrlNNumberedAppend)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
