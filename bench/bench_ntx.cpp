// Index file speed: building 1,000,000 keys of 25 bytes by sorting, seeking and
// stepping through all of them, alone (exclusive) and as a shared station.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "services/files/posix_io.h"
#include "services/table/ntx.h"

namespace {

using namespace kova;
using namespace kova::table;

constexpr int kKeyLen = 25;
constexpr uint32_t kKeys = 1'000'000;

// Names of 25 bytes: a surname-like start from a small set, then letters and digits,
// so that sorting meets both common prefixes and spread.
std::vector<std::string> make_keys(uint32_t n, uint32_t seed) {
  static const char* starts[] = {"SMITH", "JONES", "MILLER", "BROWN", "KOVAC", "NOVAK", "LEE", "GARCIA"};
  std::mt19937 rng(seed);
  std::vector<std::string> keys(n);
  for (auto& k : keys) {
    // The start is filled up to 25 bytes: MILLER gets 19 more, LEE gets 22. Two in three are
    // letters, the rest digits. The same seed gives the same keys on every run.
    k = starts[rng() % 8];
    while (k.size() < kKeyLen) k.push_back(static_cast<char>(rng() % 3 ? 'A' + rng() % 26 : '0' + rng() % 10));
  }
  return keys;
}

// The keys are made once and shared by the benchmarks, but each build writes the same path again,
// so a benchmark builds its own index before using it and depends on no earlier one.
struct Fixture {
  std::string dir;
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  std::vector<std::string> keys = make_keys(kKeys, 1);
  Fixture() {
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/bench_ntx_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  std::string path() const { return dir + "/BENCH.NTX"; }

  std::unique_ptr<NtxFile> build(bool shared) {
    NtxBuildSpec spec;
    spec.key = {NtxKeyType::Char, kKeyLen, 0};
    spec.key_text = "NAME";
    NtxEntries entries(kKeyLen);
    entries.reserve(keys.size());
    // Record numbers start at 1: keys[0] is record 1 and the last key is record 1,000,000.
    for (uint32_t r = 0; r < keys.size(); ++r) entries.add(keys[r], r + 1);
    NtxOptions opts;
    opts.shared = shared;
    return NtxFile::build(*io, path(), spec, entries, opts);
  }
};

Fixture& fixture() {
  // Made on the first call, before that benchmark's timed loop; the folder is removed at program
  // exit.
  static Fixture f;
  return f;
}

void BM_NtxBuild(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.build(false));
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_NtxBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg 0: exclusive use; 1: shared (a header check, and a lock when pages are read).
void BM_NtxSeek(benchmark::State& state) {
  Fixture& f = fixture();
  // The returned file object is destroyed at the end of this statement, before the same path is
  // opened below with this run's options.
  f.build(false);
  NtxOptions opts;
  opts.shared = state.range(0) == 1;
  auto file = NtxFile::open(*f.io, f.path(), opts);
  std::mt19937 rng(5);
  std::vector<std::string> sought(100'000);
  // Starts have at most 6 letters, so 12 bytes take in at least 6 random ones, and each prefix
  // comes from a key in the index.
  for (auto& s : sought) s = f.keys[rng() % kKeys].substr(0, 12);  // partial seeks
  uint64_t found = 0;
  for (auto _ : state) {
    NtxCursor c(*file);
    for (const auto& s : sought) found += c.seek(s);
  }
  if (found == 0) state.SkipWithError("nothing found");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sought.size()));
}
BENCHMARK(BM_NtxSeek)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NtxScan(benchmark::State& state) {
  Fixture& f = fixture();
  f.build(false);
  NtxOptions opts;
  opts.shared = state.range(0) == 1;
  auto file = NtxFile::open(*f.io, f.path(), opts);
  uint64_t seen = 0;
  for (auto _ : state) {
    NtxCursor c(*file);
    for (bool ok = c.first(); ok; ok = c.next()) ++seen;
  }
  // The count runs over all iterations, so three passes must give exactly 3,000,000.
  if (seen != state.iterations() * uint64_t{kKeys}) state.SkipWithError("scan lost entries");
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_NtxScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NtxInsert(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<std::string> extra = make_keys(10'000, 9);
  for (auto _ : state) {
    state.PauseTiming();
    // Rebuilt untimed, so each iteration inserts into 1,000,000 keys and not into an index the
    // last one grew.
    auto file = f.build(false);
    state.ResumeTiming();
    uint32_t r = kKeys;
    // Numbers go on after the built records, from 1,000,001 to 1,010,000.
    for (const auto& k : extra) file->insert(k, ++r);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(extra.size()));
}
BENCHMARK(BM_NtxInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
