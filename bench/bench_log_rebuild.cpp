// The program's own index rebuild (what `kovalog INDEX` and the daily rebuild run)
// against the engine's INDEX ON of the same five LOGHEAD keys, run back to back in
// pairs, with the progress bar of visual indexing on and off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/loghead_gen.h"
#include "data/allhere_indexes.h"
#include "services/runtime/runtime.h"
#include "support/session/session.h"

namespace {

using namespace kova;

constexpr const char* kLogKeys[][2] = {
    {"LOGHEAD", "LOG"}, {"LOGNAME", "SHIPNAME"}, {"LOGINVC", "INVOICE"}, {"LOGCUST", "CUSTOMER"}, {"LOGSHIP", "SHIPPER"}};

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
    static const char* const kColours[][2] = {{"WHITE", "W+/N"}, {"BLUE", "B+/N"}, {"CYAN", "BG/N"},
                                              {"YELLOW", "GR+/N"}, {"RED", "R+/N"}, {"INVERSE", "N/W"}};
    for (const auto& c : kColours) set_var(c[0], Value::chr(c[1]));
    for (const char* d : {"D_DBLOC", "D_CUSLOC", "D_INVLOC", "D_POSLOC"}) set_var(d, Value::chr(""));
    set_var("D_VISUAL", Value::logic(visual));
    set_var("D_AINDEX", Value::logic(true));
  }
  void set_var(const std::string& name, const Value& v) {
    s.rt().vars.declare_public(name);
    s.rt().vars.set(name, v);
  }
  double program_rebuild() {
    const auto t0 = std::chrono::steady_clock::now();
    data::rebuild_index_groups(s.rt(), true);
    return seconds_since(t0);
  }
  double engine_build() {
    table::Workspace& ws = s.rt().db;
    ws.select(1);
    table::UseOptions exclusive;
    exclusive.exclusive = true;
    const auto t0 = std::chrono::steady_clock::now();
    ws.use(s.dir().file("LOGHEAD.DBF"), exclusive);
    for (const auto& k : kLogKeys) ws.current().index_on(k[1], s.dir().file(std::string(k[0]) + ".NTX"), false);
    ws.close_current();
    return seconds_since(t0);
  }
  static double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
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
  std::vector<double> program, engine, ratio;
  for (auto _ : state) {
    const double p = session.program_rebuild();
    const double e = session.engine_build();
    program.push_back(p);
    engine.push_back(e);
    ratio.push_back(p / e);
    state.SetIterationTime(p);
  }
  state.counters["program_s"] = median(program);
  state.counters["engine_s"] = median(engine);
  state.counters["ratio"] = median(ratio);
  state.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
  state.counters["ratio_max"] = *std::max_element(ratio.begin(), ratio.end());
  state.counters["records"] = bench::bench_data().records;
}
BENCHMARK(BM_ProgramRebuildVsEngine)->ArgName("visual")->Arg(1)->Arg(0)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
