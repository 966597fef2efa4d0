// The table utilities on 100,000 LOGHEAD records beside the engine's own command line:
// PACK DATABASE against `kovadb pack`, INDEX A DATABASE against `kovadb index`, COPY
// TO an SDF file against `kovadb dump --sdf`, and MODIFY DATABASE of the table with a
// memo per record against `kovadb append` copying it, in wall time per run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/loghead_gen.h"
#include "services/runtime/runtime.h"
#include "services/table/copy.h"
#include "services/table/copy_append.h"
#include "services/table/structure.h"
#include "shell/settings.h"
#include "support/session/session.h"
#include "utilities/fcopy2.h"
#include "utilities/fmodydb.h"
#include "utilities/fsort.h"
#include "utilities/packit.h"
#include "utilities/proclist.h"

namespace {

using namespace kova;
namespace fs = std::filesystem;

constexpr uint64_t kSeed = 20240315;

uint32_t record_count() {
  const char* n = std::getenv("KOVA_BENCH_RECORDS");
  return n ? static_cast<uint32_t>(std::strtoul(n, nullptr, 10)) : 100000u;
}

// LOGHEAD.DBF with every tenth record marked deleted, made once, in a folder of its own.
struct Master {
  std::string dir;
  Master() {
    dir = (fs::temp_directory_path() / ("kova-bench-util-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
    bench::generate_loghead(dir, record_count(), kSeed);
    test::Session s;
    Runtime& rt = s.rt();
    rt.db.use(dir + "/LOGHEAD.DBF", {.exclusive = true});
    table::Area& a = rt.db.current();
    for (uint32_t r = 10; r <= a.lastrec(); r += 10) {
      a.go_to(r);
      a.delete_record();
    }
    rt.db.close_all();
  }
  ~Master() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Master& master() {
  static Master m;
  return m;
}

// A station in a fresh folder holding a copy of the master table.
struct Station {
  test::Session s;
  Station() {
    fs::copy_file(master().dir + "/LOGHEAD.DBF", s.dir().file("LOGHEAD.DBF"), fs::copy_options::overwrite_existing);
    shell::public_vars(s.rt());
    s.rt().vars.set("D_DBLOC", Value::chr(""));
    s.rt().menu_settings = {true, 24, true};
  }
  void fresh_copy() {
    fs::copy_file(master().dir + "/LOGHEAD.DBF", s.dir().file("LOGHEAD.DBF"), fs::copy_options::overwrite_existing);
    std::error_code ec;
    fs::remove(s.dir().file("LOGHEAD.NTX"), ec);
    fs::remove(s.dir().file("OUT.TXT"), ec);
  }
  void kovadb(const std::string& args, const std::string& out = "/dev/null") {
    const std::string cmd = "cd '" + s.dir().path() + "' && '" KOVADB_PATH "' " + args + " >" + out + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("kovadb " + args + " failed");
  }
};

template <typename Prepare, typename Work>
void timed(benchmark::State& state, Station& st, Prepare prepare, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    st.fresh_copy();
    prepare();
    state.ResumeTiming();
    work();
  }
  state.counters["records"] = record_count();
}

// The size of what a run wrote, so that a run that did nothing shows.
void written(benchmark::State& state, Station& st, const char* file) {
  std::error_code ec;
  const auto size = fs::file_size(st.s.dir().file(file), ec);
  state.counters["bytes_written"] = ec ? 0.0 : static_cast<double>(size);
}

void BM_PackUtility(benchmark::State& state) {
  Station st;
  timed(
      state, st, [&] { st.s.keys("loghead\rY"); }, [&] { st.s.run([&] { utilities::packit(st.s.rt()); }); });
  written(state, st, "LOGHEAD.DBF");
}
void BM_PackKovadb(benchmark::State& state) {
  Station st;
  timed(
      state, st, [] {}, [&] { st.kovadb("pack LOGHEAD.DBF"); });
  written(state, st, "LOGHEAD.DBF");
}

void BM_IndexUtility(benchmark::State& state) {
  Station st;
  timed(
      state, st,
      [&] {
        st.s.keys("loghead\r");
        st.s.script().pause_ms(60'000);  // past the field list's pauses
        st.s.keys("\rSHIPNAME\r");
      },
      [&] { st.s.run([&] { utilities::findex(st.s.rt()); }); });
  written(state, st, "LOGHEAD.NTX");
}
void BM_IndexKovadb(benchmark::State& state) {
  Station st;
  timed(
      state, st, [] {}, [&] { st.kovadb("index LOGHEAD.DBF SHIPNAME LOGHEAD.NTX"); });
  written(state, st, "LOGHEAD.NTX");
}

void BM_CopySdfUtility(benchmark::State& state) {
  Station st;
  timed(
      state, st,
      [&] {
        st.s.keys("loghead\r");
        st.s.key(4);  // Right: SDF
        st.s.keys("\rout.txt\r");
        st.s.script().pause_ms(60'000);  // past the field list's pauses
        st.s.keys("\r");
      },
      [&] { st.s.run([&] { utilities::fcopy2(st.s.rt()); }); });
  written(state, st, "OUT.TXT");
}
void BM_CopySdfKovadb(benchmark::State& state) {
  Station st;
  timed(
      state, st, [] {},
      [&] {
        st.kovadb("dump LOGHEAD.DBF --sdf", "OUT.TXT");
        // COPY TO puts its file on the disk before it takes the name: so does this side.
        const std::string sync = "sync '" + st.s.dir().file("OUT.TXT") + "'";
        if (std::system(sync.c_str()) != 0) throw std::runtime_error(sync + " failed");
      });
  written(state, st, "OUT.TXT");
}

// The master table with a memo field, every record holding a text of its own.
struct MemoMaster {
  std::string dir;
  MemoMaster() {
    dir = master().dir + "/memo";
    fs::create_directories(dir);
    test::Session s;
    Runtime& rt = s.rt();
    rt.db.use(master().dir + "/LOGHEAD.DBF", {.exclusive = true});
    std::vector<FieldSpec> fields;
    const table::Table& t = rt.db.current().table();
    for (const auto& f : t.fields()) fields.push_back({f.name, f.type, f.len, f.dec});
    fields.push_back({"NOTE", 'M', 10, 0});
    table::Table::create(rt.db.io(), rt.db.clock(), dir + "/LOGHEAD.DBF", fields);
    rt.db.close_all();
    rt.db.use(dir + "/LOGHEAD.DBF", {.exclusive = true});
    table::append_from(rt.db, master().dir + "/LOGHEAD.DBF");
    table::Area& a = rt.db.current();
    for (a.go_top(); !a.eof(); a.skip(1))
      a.replace("NOTE", Value::memo("shipping note of record " + std::to_string(a.recno())));
    rt.db.close_all();
  }
};

MemoMaster& memo_master() {
  static MemoMaster m;
  return m;
}

void fresh_memo_copy(Station& st) {
  for (const char* f : {"LOGHEAD.DBF", "LOGHEAD.DBT"})
    fs::copy_file(memo_master().dir + "/" + f, st.s.dir().file(f), fs::copy_options::overwrite_existing);
  std::error_code ec;
  fs::remove(st.s.dir().file("COPY.DBF"), ec);
  fs::remove(st.s.dir().file("COPY.DBT"), ec);
}

template <typename Prepare, typename Work>
void timed_memo(benchmark::State& state, Station& st, Prepare prepare, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    fresh_memo_copy(st);
    prepare();
    state.ResumeTiming();
    work();
  }
  state.counters["records"] = record_count();
}

void BM_ModifyUtility(benchmark::State& state) {
  Station st;
  timed_memo(
      state, st,
      [&] {
        st.s.keys("loghead\r");
        st.s.key(23);  // Ctrl-W: the same structure, every record and text copied
      },
      [&] { st.s.run([&] { utilities::fmodydb(st.s.rt()); }); });
  written(state, st, "LOGHEAD.DBT");
}
void BM_ModifyKovadbAppend(benchmark::State& state) {
  Station st;
  timed_memo(
      state, st,
      [&] {
        Runtime& rt = st.s.rt();
        rt.db.use(st.s.dir().file("LOGHEAD.DBF"), {});
        table::copy_structure(rt.db, st.s.dir().file("COPY.DBF"));
        rt.db.close_all();
      },
      [&] { st.kovadb("append COPY.DBF FROM LOGHEAD.DBF"); });
  written(state, st, "COPY.DBT");
}

// LIST FIELDS of every field, the memo included, to a file.
void BM_ListToFileUtility(benchmark::State& state) {
  Station st;
  timed_memo(
      state, st,
      [&] {
        st.s.keys("loghead\r");
        st.s.script().pause_ms(60'000);  // past the field list's pauses
        st.s.keys("\r\r");               // no condition; ALL
        st.s.keys({4, 4, 13});           // FILE
        st.s.keys("list\r");
      },
      [&] { st.s.run([&] { utilities::proclist(st.s.rt()); }); });
  written(state, st, "LIST.TXT");
}

BENCHMARK(BM_PackUtility)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PackKovadb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_IndexUtility)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_IndexKovadb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CopySdfUtility)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CopySdfKovadb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ModifyUtility)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ModifyKovadbAppend)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ListToFileUtility)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
