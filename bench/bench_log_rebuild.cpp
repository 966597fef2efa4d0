// The program's own index rebuild (what `kovalog INDEX` and the daily rebuild run)
// against the engine's INDEX ON of the same five LOGHEAD keys, run back to back in
// pairs, with the progress bar of visual indexing on and off; the index files of the
// two checked equal after one more pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/loghead_gen.h"
#include "data/allhere_indexes.h"
#include "services/runtime/runtime.h"
#include "support/session/session.h"
#include "support/temp_dir.h"

namespace {

using namespace kova;

constexpr const char* kLogKeys[][2] = {{"LOGHEAD", "LOG"},
                                       {"LOGNAME", "SHIPNAME"},
                                       {"LOGINVC", "INVOICE"},
                                       {"LOGCUST", "CUSTOMER"},
                                       {"LOGSHIP", "SHIPPER"}};

// A session whose folder holds the benchmark's LOGHEAD (a link to it, so nothing is
// copied) and the settings the set-up reads.
struct RebuildSession {
  test::Session s;
  explicit RebuildSession(bool visual) {
    const std::string from = bench::bench_data().dir + "/LOGHEAD.DBF";
    const std::string to = s.dir().file("LOGHEAD.DBF");
    std::error_code ec;
    std::filesystem::create_hard_link(from, to, ec);
    if (ec) std::filesystem::copy_file(from, to);
    static const char* const kColours[][2] = {{"WHITE", "W+/N"},   {"BLUE", "B+/N"}, {"CYAN", "BG/N"},
                                              {"YELLOW", "GR+/N"}, {"RED", "R+/N"},  {"INVERSE", "N/W"}};
    for (const auto& c : kColours) set_var(c[0], Value::chr(c[1]));
    for (const char* d : {"D_DBLOC", "D_CUSLOC", "D_INVLOC", "D_POSLOC"}) set_var(d, Value::chr(""));
    set_var("D_VISUAL", Value::logic(visual));
    set_var("D_AINDEX", Value::logic(true));
  }
  void set_var(const std::string& name, const Value& v) {
    s.rt().vars.declare_public(name);
    s.rt().vars.set(name, v);
  }
  struct Took {
    double wall, cpu;
  };
  // Both kept out of line, so that a profile can take each apart
  // (valgrind --tool=callgrind --toggle-collect='*program_rebuild*').
  [[gnu::noinline]] Took program_rebuild() {
    const Start t0;
    data::rebuild_index_groups(s.rt(), true);
    return t0.took();
  }
  [[gnu::noinline]] Took engine_build() {
    table::Workspace& ws = s.rt().db;
    ws.select(1);
    table::UseOptions exclusive;
    exclusive.exclusive = true;
    const Start t0;
    ws.use(s.dir().file("LOGHEAD.DBF"), exclusive);
    for (const auto& k : kLogKeys) ws.current().index_on(k[1], s.dir().file(std::string(k[0]) + ".NTX"), false);
    ws.close_current();
    return t0.took();
  }
  // The bytes of the five index files as the last build left them, but for the
  // header's change counter (bytes 8 to 11) and the header's checksum (324 to 327),
  // which count every change the file has seen since it was made.
  std::vector<std::string> index_files() {
    std::vector<std::string> files;
    for (const auto& k : kLogKeys) {
      std::string bytes = test::TempDir::read(s.dir().file(std::string(k[0]) + ".NTX"));
      for (const size_t at : {size_t{8}, size_t{324}})
        if (bytes.size() >= at + 4) bytes.replace(at, 4, 4, '\0');
      files.push_back(std::move(bytes));
    }
    return files;
  }
  // The clock's time and the process's CPU time since it was made.
  struct Start {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = cpu_now();
    Took took() const {
      return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), cpu_now() - cpu};
    }
    static double cpu_now() {
      timespec ts{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
      return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
  };
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// Each iteration is one pair: the program's rebuild of every index group, then the
// engine's five builds; the counters are medians over the pairs and the ratio's spread.
void BM_ProgramRebuildVsEngine(benchmark::State& state) {
  RebuildSession session(state.range(0) != 0);
  std::vector<double> program, engine, ratio, program_cpu, engine_cpu, cpu_ratio;
  for (auto _ : state) {
    const RebuildSession::Took p = session.program_rebuild();
    const RebuildSession::Took e = session.engine_build();
    program.push_back(p.wall);
    engine.push_back(e.wall);
    ratio.push_back(p.wall / e.wall);
    program_cpu.push_back(p.cpu);
    engine_cpu.push_back(e.cpu);
    cpu_ratio.push_back(p.cpu / e.cpu);
    state.SetIterationTime(p.wall);
  }
  state.counters["program_s"] = median(program);
  state.counters["engine_s"] = median(engine);
  state.counters["ratio"] = median(ratio);
  state.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
  state.counters["ratio_max"] = *std::max_element(ratio.begin(), ratio.end());
  state.counters["program_cpu_s"] = median(program_cpu);
  state.counters["engine_cpu_s"] = median(engine_cpu);
  state.counters["cpu_ratio"] = median(cpu_ratio);
  state.counters["cpu_ratio_min"] = *std::min_element(cpu_ratio.begin(), cpu_ratio.end());
  state.counters["cpu_ratio_max"] = *std::max_element(cpu_ratio.begin(), cpu_ratio.end());
  state.counters["records"] = bench::bench_data().records;
  // One more pair, untimed, whose index files are compared: 1 when the program's were
  // the engine's. Reading them between the timed builds made the next build slower (by
  // 2 to 9 % with the bar off, where both sides run the same code).
  session.program_rebuild();
  const std::vector<std::string> built = session.index_files();
  session.engine_build();
  state.counters["same_files"] = built == session.index_files() ? 1 : 0;
}
BENCHMARK(BM_ProgramRebuildVsEngine)
    ->ArgName("visual")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
