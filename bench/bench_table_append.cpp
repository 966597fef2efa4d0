// Appends to the LOGHEAD benchmark table: APPEND FROM the DELIMITED text of every
// record into an empty table with no index open, and single appends by a station that
// takes the file lock for each, writes the record and keeps two indexes up to date.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench/table_bench.h"
#include "services/files/posix_io.h"
#include "services/value/date.h"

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

Value field_value(const table::FieldDesc& f, std::string_view text) {
  switch (f.type) {
    case 'N': return Value::num(std::strtod(std::string(text).c_str(), nullptr), f.len, f.dec);
    case 'D': return Value::date(text.size() == 8 ? date::from_dtos(text) : 0);
    case 'L': return Value::logic(!text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y'));
    default: return Value::chr(std::string(text));
  }
}

// APPEND FROM LOGHEAD.TXT DELIMITED: no APPEND FROM in the engine yet, so the lines
// are read and split here and each record goes in by append_blank and put.
void BM_TableAppendFromDelimited(benchmark::State& state) {
  const BenchData& data = bench_data();
  const std::string scratch = data.dir + "/append";
  std::filesystem::create_directories(scratch);
  const char* limit_env = std::getenv("KOVA_BENCH_APPEND_RECORDS");
  const uint64_t limit = limit_env ? std::strtoull(limit_env, nullptr, 10) : data.records;
  uint64_t done = 0;
  double total = 0;
  for (auto _ : state) {
    {
      auto fio = io::make_posix_io();
      SystemClock clock;
      table::Table::create(*fio, clock, scratch + "/LOGHEAD.DBF", loghead_fields());
    }
    OpenLogHead db(scratch + "/LOGHEAD.DBF", table::OpenMode::Exclusive);
    table::Table& t = *db.table;
    auto t0 = Clock::now();
    std::ifstream in(data.dir + "/LOGHEAD.TXT", std::ios::binary);
    std::string line;
    std::vector<std::string_view> values;
    uint64_t n = 0;
    while (n < limit && std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '\x1a') break;
      split_delimited(line, values);
      if (!t.append_blank()) break;
      const size_t k = std::min(values.size(), static_cast<size_t>(t.field_count()));
      for (size_t i = 0; i < k; ++i) t.put(static_cast<int>(i), field_value(t.fields()[i], values[i]));
      ++n;
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    done += n;
    if (t.record_count() != n) state.SkipWithError("records went missing");
  }
  report_rate(state, static_cast<double>(done), total);
  // The time for all the records at this rate, when only part of the file was read.
  report_seconds(state, total / static_cast<double>(done) * data.records);
  state.counters["records"] = static_cast<double>(done) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TableAppendFromDelimited)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 appends on a shared copy of the table with LOG and SHIPNAME open: FLOCK,
// APPEND BLANK, every field replaced, both keys inserted, UNLOCK.
void BM_TableAppendLocked(benchmark::State& state) {
  constexpr uint32_t kAppends = 100'000;
  const BenchData& data = bench_data();
  const std::string scratch = data.dir + "/locked";
  std::filesystem::create_directories(scratch);
  {
    OpenLogHead builder(data.dir + "/LOGHEAD.DBF", table::OpenMode::Exclusive);
    for (const char* key : {"LOG", "SHIPNAME"}) {
      const std::string ntx = data.dir + (key[0] == 'L' ? "/LOGHEAD.NTX" : "/LOGNAME.NTX");
      if (!std::filesystem::exists(ntx)) index_on(builder, key, ntx, false);
    }
  }
  LogHeadGenerator gen(1);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    copy_file(data.dir + "/LOGHEAD.DBF", scratch + "/LOGHEAD.DBF");
    copy_file(data.dir + "/LOGHEAD.NTX", scratch + "/LOGHEAD.NTX");
    copy_file(data.dir + "/LOGNAME.NTX", scratch + "/LOGNAME.NTX");
    OpenLogHead db(scratch + "/LOGHEAD.DBF", table::OpenMode::Shared);
    table::Table& t = *db.table;
    table::NtxOptions o;
    o.shared = true;
    o.clock = &db.clock;
    auto by_log = table::NtxFile::open(*db.io, scratch + "/LOGHEAD.NTX", o);
    auto by_name = table::NtxFile::open(*db.io, scratch + "/LOGNAME.NTX", o);
    const Expression log_key = Expression::compile("LOG"), name_key = Expression::compile("SHIPNAME");
    std::string rec;
    state.ResumeTiming();
    auto t0 = Clock::now();
    for (uint32_t i = 1; i <= kAppends; ++i) {
      if (!t.lock_file() || !t.append_blank()) {
        state.SkipWithError("append refused");
        break;
      }
      gen.record(data.records + i, rec);
      for (int f = 0; f < t.field_count(); ++f) {
        const table::FieldDesc& d = t.fields()[static_cast<size_t>(f)];
        t.put(f, field_value(d, std::string_view(rec).substr(static_cast<size_t>(d.offset), static_cast<size_t>(d.len))));
      }
      by_log->insert(key_of_current(db, log_key, by_log->key_spec()), t.recno());
      by_name->insert(key_of_current(db, name_key, by_name->key_spec()), t.recno());
      t.unlock();
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    if (by_name->entry_count() != data.records + kAppends) state.SkipWithError("an index lost entries");
  }
  report_rate(state, static_cast<double>(state.iterations()) * kAppends, total);
}
BENCHMARK(BM_TableAppendLocked)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
