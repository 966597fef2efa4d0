// The shipping log at a million headers: opening the log to its first screen, paging,
// a search by ship-to name, and Ctrl-N's numbered append, in work per operation.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/loghead_gen.h"
#include "data/allhere_indexes.h"
#include "data/layouts.h"
#include "log/f_append.h"
#include "log/flog.h"
#include "log/logger.h"
#include "services/files/posix_io.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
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
    bench::generate_loghead(dir, header_count(), kSeed, false);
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
    highest = st.area->highest_number("LOG");
    benchmark::DoNotOptimize(highest);
  }
  state.counters["highest"] = highest;
  state.counters["headers"] = static_cast<double>(st.area->lastrec());
}
BENCHMARK(BM_HighestLogNumber)->Unit(benchmark::kMillisecond);

// The first Ctrl-N of a session: the table and its index just opened, so no page of
// the index is in the station's cache yet (the files are in the system's).
void BM_FirstCtrlNColdIndex(benchmark::State& state) {
  Station st;
  Runtime& rt = st.session.rt();
  const std::string dbf = log_data().dir + "/LOGHEAD.DBF";
  table::UseOptions o;
  o.indexes = {log_data().dir + "/LOGHEAD.NTX"};
  for (auto _ : state) {
    state.PauseTiming();
    rt.db.close_current();
    rt.db.use(dbf, o);
    state.ResumeTiming();
    const bool appended = shiplog::f_append_numbered(rt, "LOG");
    benchmark::DoNotOptimize(appended);
  }
  state.counters["headers"] = static_cast<double>(rt.db.current().lastrec());
}
BENCHMARK(BM_FirstCtrlNColdIndex)->Unit(benchmark::kMillisecond)->Iterations(20);

// Ctrl-N's work up to the numbered new record: the file lock, the blank record, the
// highest number + 1 stored under the lock, and the index kept up to date.
void BM_CtrlNNumberedAppend(benchmark::State& state) {
  Station st;
  for (auto _ : state) {
    const bool appended = shiplog::f_append_numbered(st.session.rt(), "LOG");
    benchmark::DoNotOptimize(appended);
  }
  state.counters["headers"] = static_cast<double>(st.area->lastrec());
  state.counters["last LOG"] = st.area->highest_number("LOG");
}
BENCHMARK(BM_CtrlNNumberedAppend)->Unit(benchmark::kMillisecond)->Iterations(20);

// The whole log as LOGGER runs it over the million headers, with small customer,
// line, inventory and shipper tables, in a session's folder as the first run leaves
// it: every index file built by the program's own rebuild (the progress bar's key
// cut back in each file).
struct LogSession {
  test::Session s;
  std::string some_shipname;
  std::string some_log;

  LogSession() {
    bench::generate_loghead(s.dir().path(), header_count(), kSeed, false);
    for (const data::TableLayout* layout : {&data::customer(), &data::logdet(), &data::inv(), &data::shippers()})
      make_empty(*layout);
    make_empty(pos_shippers());
    static const char* const kColours[][2] = {{"WHITE", "W+/N"},    {"BLUE", "B+/N"},     {"GREEN", "G+/N"},
                                              {"CYAN", "BG/N"},     {"WBLINK", "W+*/R"},  {"INVERSE", "N/W"},
                                              {"INVERSE1", "W+/B"}, {"INVERSE2", "N/BG"}, {"RED", "R+/N"},
                                              {"RBLINK", "GR+*/R"}, {"YELLOW", "GR+/N"}};
    for (const auto& c : kColours) set_var(c[0], Value::chr(c[1]));
    for (const char* d : {"D_DBLOC", "D_CUSLOC", "D_INVLOC", "D_POSLOC"}) set_var(d, Value::chr(""));
    set_var("D_VISUAL", Value::logic(true));
    set_var("D_AINDEX", Value::logic(true));
    set_var("THEUSER", Value::chr("BENCH OPERATOR"));
    data::rebuild_index_groups(s.rt(), true);
    s.rt().db.close_all();
    // A ship-to name from the middle of the log, for the search.
    table::Workspace& ws = s.rt().db;
    ws.select(20);
    s.use("LOGHEAD.DBF", "PICK");
    ws.current().go_to(header_count() / 2);
    some_shipname = s.rt().eval("RTRIM(SHIPNAME)").text();
    some_log = s.rt().eval("RTRIM(LOG)").text();
    ws.close_current();
    ws.select(1);
  }

  static const data::TableLayout& pos_shippers() {
    static const FieldSpec fields[] = {{"SHIPPER", 'C', 20, 0}, {"NAME", 'C', 30, 0}};
    static const data::IndexSpec indexes[] = {{"SHIPPER.NTX", "SHIPPER"}};
    static const data::TableLayout pos{"SHIPPER.DBF", "D_POSLOC", fields, indexes};
    return pos;
  }
  void set_var(const std::string& name, const Value& v) {
    s.rt().vars.declare_public(name);
    s.rt().vars.set(name, v);
  }
  void make_empty(const data::TableLayout& layout) {
    std::vector<FieldSpec> fields;
    for (const auto& f : layout.fields) fields.push_back({std::string(f.name), f.type, f.len, f.dec});
    s.make_table(std::string(layout.file), fields, {});
  }

  // LOGGER from FOPENDB to the closing of every table, over the keys given (ending in
  // Esc). False when the keys ran out while the log still waited.
  bool run_log(std::initializer_list<int> keys) {
    s.keys(keys);
    return !s.run([&] {
      shiplog::logger_with(s.rt(),
                           [](Runtime& rt, int mode, int column) { return shiplog::flog_with(rt, mode, column, {}); });
    });
  }
};

LogSession& log_session() {
  static LogSession session;
  return session;
}

constexpr int kEsc = 27, kPgDn = 3, kF5 = -4, kF6 = -5, kEnter = 13;
constexpr int kPages = 20;

// Opening the log: FOPENDB, the header panel and the first screen of the browse; Esc
// and the closing of the tables come with it.
void BM_LogOpenFirstScreen(benchmark::State& state) {
  LogSession& log = log_session();
  for (auto _ : state) {
    if (!log.run_log({kEsc})) state.SkipWithError("the log did not end on Esc");
  }
  state.counters["headers"] = static_cast<double>(header_count());
  state.counters["rows shown"] = log.s.dump().find(" \xe2\x96\x88 ") != std::string::npos ? 1 : 0;
}
BENCHMARK(BM_LogOpenFirstScreen)->Unit(benchmark::kMillisecond);

// The same with 20 PgDn before Esc: (this - opening) / 20 is one page.
void BM_LogOpenAnd20PgDn(benchmark::State& state) {
  LogSession& log = log_session();
  std::vector<int> keys(kPages, kPgDn);
  for (auto _ : state) {
    for (int k : keys) log.s.key(k);
    if (!log.run_log({kEsc})) state.SkipWithError("the log did not end on Esc");
  }
}
BENCHMARK(BM_LogOpenAnd20PgDn)->Unit(benchmark::kMillisecond);

// F6: FINDER on LOGNAME.NTX (SHIPNAME), a name from the middle of the log typed and
// sought; minus the opening, one search.
void BM_LogOpenAndFinderShipname(benchmark::State& state) {
  LogSession& log = log_session();
  for (auto _ : state) {
    log.s.key(kF6);
    log.s.keys(log.some_shipname);
    if (!log.run_log({kEnter, kEsc})) state.SkipWithError("the log did not end on Esc");
  }
  state.SetLabel(log.some_shipname);
  // The last screen before Esc shows the header found.
  state.counters["name shown"] = log.s.dump().find(log.some_shipname) != std::string::npos ? 1 : 0;
}
BENCHMARK(BM_LogOpenAndFinderShipname)->Unit(benchmark::kMillisecond);

// Ctrl-PgDn: the jump to the last log (by log number); minus the opening, one jump.
void BM_LogOpenAndJumpToEnd(benchmark::State& state) {
  LogSession& log = log_session();
  for (auto _ : state) {
    log.s.key(key::kCtrlPgDn);
    if (!log.run_log({kEsc})) state.SkipWithError("the log did not end on Esc");
  }
}
BENCHMARK(BM_LogOpenAndJumpToEnd)->Unit(benchmark::kMillisecond);

// F5: FINDER on LOGHEAD.NTX, a log number from the middle typed and sought.
void BM_LogOpenAndFinderLogNumber(benchmark::State& state) {
  LogSession& log = log_session();
  for (auto _ : state) {
    log.s.key(kF5);
    log.s.keys(log.some_log);
    if (!log.run_log({kEnter, kEsc})) state.SkipWithError("the log did not end on Esc");
  }
  state.SetLabel(log.some_log);
  state.counters["log shown"] = log.s.dump().find(log.some_log) != std::string::npos ? 1 : 0;
  // The whole process at its peak, data generation included: an upper bound of what
  // the log needs with every table open.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LogOpenAndFinderLogNumber)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
