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

namespace {

using namespace kova;
using namespace kova::bench;
using Clock = std::chrono::steady_clock;

// One DELIMITED line cut into its values: commas outside quotes separate them and a
// quoted value loses its quotes.
void split_delimited(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  size_t i = 0;
  while (i <= line.size()) {
    if (i < line.size() && line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) end = line.size();
      out.push_back(line.substr(i + 1, end - i - 1));
      i = line.find(',', end);
    } else {
      size_t end = line.find(',', i);
      out.push_back(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end;
    }
    if (i == std::string_view::npos) break;
    ++i;
  }
}

// APPEND FROM LOGHEAD.TXT DELIMITED: the work area has no APPEND FROM yet, so the
// lines are read and split here and each record goes in by APPEND BLANK and one
// REPLACE of all its fields.
void BM_TableAppendFromDelimited(benchmark::State& state) {
  const BenchData& data = bench_data();
  const std::string scratch = data.dir + "/append";
  std::filesystem::create_directories(scratch);
  const char* limit_env = std::getenv("KOVA_BENCH_APPEND_RECORDS");
  // At the engine's field-by-field writes a whole million takes a minute: by default a
  // tenth of it is appended and the time scaled.
  const uint64_t limit = limit_env ? std::strtoull(limit_env, nullptr, 10) : std::min<uint64_t>(data.records, 100'000);
  uint64_t done = 0;
  double best = 1e300;  // the best pass: the machine is shared
  for (auto _ : state) {
    Station s;
    table::Table::create(*s.io, s.clock, scratch + "/LOGHEAD.DBF", loghead_fields());
    table::Area& a = s.use(scratch + "/LOGHEAD.DBF", {}, true);
    const std::vector<table::FieldDesc>& fields = a.table().fields();
    std::vector<std::pair<std::string, Value>> assignments;
    for (const table::FieldDesc& f : fields) assignments.emplace_back(f.name, Value());
    auto t0 = Clock::now();
    std::ifstream in(data.dir + "/LOGHEAD.TXT", std::ios::binary);
    std::string line;
    std::vector<std::string_view> values;
    uint64_t n = 0;
    while (n < limit && std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '\x1a') break;
      split_delimited(line, values);
      if (!a.append_blank()) break;
      const size_t k = std::min(values.size(), fields.size());
      for (size_t i = 0; i < k; ++i) assignments[i].second = field_value(fields[i], values[i]);
      a.replace(std::vector<std::pair<std::string, Value>>(assignments.begin(), assignments.begin() + static_cast<long>(k)));
      ++n;
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    done += n;
    if (a.lastrec() != n) state.SkipWithError("records went missing");
    s.ws.close_all();
    if (!same_records(data.dir + "/LOGHEAD.DBF", scratch + "/LOGHEAD.DBF", n))
      state.SkipWithError("the appended records differ from the ones the text was written from");
  }
  const double per_pass = static_cast<double>(done) / static_cast<double>(state.iterations());
  report_rate(state, per_pass, best);
  // The time for all the records at this rate, when only part of the file was read.
  report_seconds(state, best / per_pass * data.records);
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
  double best = 1e300;  // the best pass: the machine is shared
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
    for (uint32_t i = 1; i <= kAppends; ++i) {
      if (!a.flock() || !a.append_blank()) {
        state.SkipWithError("append refused");
        break;
      }
      gen.record(data.records + i, rec);
      for (size_t f = 0; f < fields.size(); ++f)
        assignments[f].second = field_value(
            fields[f], std::string_view(rec).substr(static_cast<size_t>(fields[f].offset), static_cast<size_t>(fields[f].len)));
      a.replace(assignments);
      a.unlock();
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    if (a.index_file(2)->entry_count() != data.records + kAppends) state.SkipWithError("an index lost entries");
  }
  report_rate(state, kAppends, best);
}
BENCHMARK(BM_TableAppendLocked)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
