// Appends to the LOGHEAD benchmark table: APPEND FROM the DELIMITED text of every
// record into an empty table with no index open, and single appends by a station that
// takes the file lock for each, writes the record and keeps two indexes up to date.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench/table_bench.h"
#include "services/table/copy_append.h"

namespace {

using namespace kova;
using namespace kova::bench;
using Clock = std::chrono::steady_clock;

// APPEND FROM LOGHEAD.TXT DELIMITED into an empty table with no index open, the
// whole file in one statement as the utilities run it.
void BM_TableAppendFromDelimited(benchmark::State& state) {
  const BenchData& data = bench_data();
  const std::string scratch = data.dir + "/append";
  std::filesystem::create_directories(scratch);
  uint64_t done = 0;
  double best = 1e300, cpu = 0;  // one pass per run: compare_sqlite.sh takes the median of runs
  for (auto _ : state) {
    Station s;
    table::Table::create(*s.io, s.clock, scratch + "/LOGHEAD.DBF", loghead_fields());
    table::Area& a = s.use(scratch + "/LOGHEAD.DBF", {}, true);
    table::AppendOptions opts;
    opts.form = table::DataForm::Delimited;
    auto t0 = Clock::now();
    const double c0 = cpu_now();
    const uint64_t n = table::append_from(s.ws, data.dir + "/LOGHEAD.TXT", opts);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    cpu = cpu_now() - c0;
    done += n;
    if (n != data.records || a.lastrec() != n) state.SkipWithError("records went missing");
    s.ws.close_all();
    if (!same_records(data.dir + "/LOGHEAD.DBF", scratch + "/LOGHEAD.DBF", n))
      state.SkipWithError("the appended records differ from the ones the text was written from");
  }
  const double per_pass = static_cast<double>(done) / static_cast<double>(state.iterations());
  report_rate(state, per_pass, best);
  report_seconds(state, best);
  report_cpu(state, 1, cpu);
  state.counters["records"] = per_pass;
}
BENCHMARK(BM_TableAppendFromDelimited)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 appends by a station on a shared copy of the table with LOG and SHIPNAME
// open, as the log appends a header: FLOCK, APPEND BLANK, REPLACE of every field (the
// work area keeps both indexes up to date), UNLOCK.
void BM_TableAppendLocked(benchmark::State& state) {
  constexpr uint32_t kAppends = 100'000;
  const BenchData& data = bench_data();
  const std::string scratch = data.dir + "/locked";
  std::filesystem::create_directories(scratch);
  ensure_index(data.dir, "LOG", "LOGHEAD.NTX");
  ensure_index(data.dir, "SHIPNAME", "LOGNAME.NTX");
  LogHeadGenerator gen(1);
  double best = 1e300, cpu = 0;  // one pass per run: compare_sqlite.sh takes the median of runs
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* f : {"/LOGHEAD.DBF", "/LOGHEAD.NTX", "/LOGNAME.NTX"}) copy_file(data.dir + f, scratch + f);
    Station s;
    table::Area& a = s.use(scratch + "/LOGHEAD.DBF", {scratch + "/LOGHEAD.NTX", scratch + "/LOGNAME.NTX"}, false);
    const std::vector<table::FieldDesc>& fields = a.table().fields();
    std::vector<std::pair<std::string, Value>> assignments;
    for (const table::FieldDesc& f : fields) assignments.emplace_back(f.name, Value());
    std::string rec;
    state.ResumeTiming();
    auto t0 = Clock::now();
    const double c0 = cpu_now();
    for (uint32_t i = 1; i <= kAppends; ++i) {
      if (!a.flock() || !a.append_blank()) {
        state.SkipWithError("append refused");
        break;
      }
      gen.record(data.records + i, rec);
      for (size_t f = 0; f < fields.size(); ++f)
        assignments[f].second = field_value(
            fields[f],
            std::string_view(rec).substr(static_cast<size_t>(fields[f].offset), static_cast<size_t>(fields[f].len)));
      a.replace(assignments);
      a.unlock();
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    cpu = cpu_now() - c0;
    if (a.index_file(2)->entry_count() != data.records + kAppends) state.SkipWithError("an index lost entries");
  }
  report_rate(state, kAppends, best);
  report_cpu(state, kAppends, cpu);
}
BENCHMARK(BM_TableAppendLocked)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
