// Many stations appending to one table with two indexes and a memo field under the
// file lock: nothing is lost or doubled, memos and indexes agree with the records, and
// an independent reader reads the result. A control run without working locks shows
// that the same checks catch what the locks prevent.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "services/value/error.h"
#include "station_fixture.h"
#include "support/temp_dir.h"

namespace kova::stations {
namespace {

using table::Area;
using table::UseOptions;

constexpr int kStations = 8;

// The memo text of a record names its station and sequence; its length varies from
// under one block to several, so that memo appends interleave unevenly.
std::string memo_text(int pid, int seq) {
  return "process " + std::to_string(pid) + " record " + std::to_string(seq) + " " +
         std::string(static_cast<size_t>((seq * 37) % 1100), '.');
}

std::string tag_of(int pid, int seq) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%06d-%07d", seq, pid);
  return buf;
}

enum class Locking {
  FileLock,    // FLOCK() around each append, as F_APPEND does
  RecordOnly,  // APPEND BLANK alone: the engine's header lock and the new record's lock
  Ignored,     // a share whose locks hold nothing
};

struct AppendRun {
  kova::test::TempDir dir;
  std::string table() const { return dir.file("SHIPLOG.DBF"); }
  UseOptions with_indexes() const { return UseOptions{{dir.file("SHIPID.NTX"), dir.file("SHIPTAG.NTX")}, "", false}; }

  void create() {
    Station s;
    table::Table::create(*s.io, s.clock, table(),
                         {{"PID", 'N', 8, 0}, {"SEQ", 'N', 6, 0}, {"TAG", 'C', 14, 0}, {"NOTE", 'M', 10, 0}});
    ASSERT_TRUE(s.ws.use(table()));
    s.ws.current().index_on("STR(PID,8)+STR(SEQ,6)", dir.file("SHIPID.NTX"), false);
    s.ws.current().index_on("TAG", dir.file("SHIPTAG.NTX"), false);
  }

  // One station's appends: take the file lock (retrying, as F_APPEND does between its
  // tries), append, fill the record with its station, sequence and memo, release.
  int append_station(int each, Locking locking) {
    Station s(locking == Locking::Ignored ? std::make_unique<LocksIgnoredIO>() : io::make_posix_io());
    if (!s.ws.use(table(), with_indexes())) return 4;
    Area& a = s.ws.current();
    const int pid = static_cast<int>(getpid());
    auto backoff = [](int tries) { usleep(static_cast<useconds_t>(20 + (tries % 8) * 40)); };
    for (int seq = 1; seq <= each; ++seq) {
      if (locking == Locking::RecordOnly) {
        // Refused (NETERR) while another station appends: try again.
        for (int tries = 0; !a.append_blank(); ++tries) backoff(tries);
      } else {
        for (int tries = 0; locking == Locking::FileLock && !a.flock(); ++tries) backoff(tries);
        if (!a.append_blank()) return 5;
      }
      a.replace({{"PID", Value::num(pid)},
                 {"SEQ", Value::num(seq)},
                 {"TAG", Value::chr(tag_of(pid, seq))},
                 {"NOTE", Value::memo(memo_text(pid, seq))}});
      a.unlock();
    }
    return 0;
  }

  // Starts the stations and returns their exit codes.
  std::vector<int> run(int each, Locking locking) {
    std::vector<pid_t> kids;
    for (int i = 0; i < kStations; ++i) kids.push_back(fork_child([&] { return append_station(each, locking); }));
    std::vector<int> codes;
    for (pid_t k : kids) {
      codes.push_back(wait_child(k));
      pids.insert(static_cast<int>(k));
    }
    return codes;
  }

  // What is wrong with the table afterwards, in words, by what was checked.
  struct Faults {
    std::vector<std::string> files;    // the table's and memo file's own check
    std::vector<std::string> records;  // records lost, doubled or wrongly filled
    std::vector<std::string> indexes;  // index shape and entries against a rebuild
    std::set<uint32_t> index_records;  // records whose entries differ from a rebuild
    bool none() const { return files.empty() && records.empty() && indexes.empty(); }
  };
  static void add(std::vector<std::string>& to, const std::string& f) {
    if (to.size() < 10) to.push_back(f);
  }

  // `killed`: a station that died midway, whose appends may stop anywhere and whose
  // last record may be half filled.
  Faults faults(int each, int killed = 0) {
    Faults out;
    auto note = [&](const std::string& f) { add(out.records, f); };
    auto note_index = [&](const std::string& f) { add(out.indexes, f); };
    try {
      Station s;
      if (!s.ws.use(table(), with_indexes())) {
        note("the table is in use");
        return out;
      }
      Area& a = s.ws.current();
      for (const std::string& f : a.table().check()) add(out.files, f);
      const size_t whole_stations = pids.size() - (killed != 0 ? 1 : 0);
      const uint32_t want = static_cast<uint32_t>(pids.size()) * static_cast<uint32_t>(each);
      if (killed == 0 && a.lastrec() != want)
        note("records: " + std::to_string(a.lastrec()) + ", expected " + std::to_string(want));

      std::set<std::pair<int, int>> seen;
      std::vector<Expression> keys;
      std::vector<std::vector<std::pair<std::string, uint32_t>>> expected(2);
      for (int i = 1; i <= 2; ++i) keys.push_back(Expression::compile(a.index_key(i)));
      const int f_pid = a.table().field_index("PID"), f_seq = a.table().field_index("SEQ");
      const int f_tag = a.table().field_index("TAG"), f_note = a.table().field_index("NOTE");
      int half_filled = 0, killed_seen = 0, killed_last = 0;
      for (uint32_t r = 1; r <= a.lastrec(); ++r) {
        a.go_to(r);
        const int pid = static_cast<int>(a.table().get(f_pid).number());
        const int seq = static_cast<int>(a.table().get(f_seq).number());
        for (size_t i = 0; i < 2; ++i) expected[i].emplace_back(keys[i].eval(s.ws.expr_context()).text(), r);
        const bool whole = pids.count(pid) != 0 && seq >= 1 && seq <= each &&
                           a.table().get(f_tag).text() == tag_of(pid, seq) &&
                           a.table().get(f_note).text() == memo_text(pid, seq);
        if (killed != 0 && !whole && (pid == killed || pid == 0) && ++half_filled == 1) continue;
        const std::string at = "record " + std::to_string(r) + ": ";
        if (pids.count(pid) == 0 || seq < 1 || seq > each)
          note(at + "no such station and sequence " + std::to_string(pid) + "/" + std::to_string(seq));
        else if (!seen.insert({pid, seq}).second)
          note(at + "appears twice: " + std::to_string(pid) + "/" + std::to_string(seq));
        if (a.table().get(f_tag).text() != tag_of(pid, seq)) note(at + "tag " + a.table().get(f_tag).text());
        if (a.table().get(f_note).text() != memo_text(pid, seq)) note(at + "memo text is wrong");
        if (pid == killed && whole) {
          ++killed_seen;
          killed_last = std::max(killed_last, seq);
        }
      }
      if (half_filled > 1) note(std::to_string(half_filled) + " half-filled records of the station that died");
      if (killed_seen != killed_last) note("the station that died lost records before its last");
      const size_t whole_want = whole_stations * static_cast<size_t>(each) + static_cast<size_t>(killed_seen);
      if (seen.size() != whole_want) note(std::to_string(whole_want - seen.size()) + " station records are missing");

      for (int i = 1; i <= 2; ++i) {
        table::NtxFile& ix = *a.index_file(i);
        const std::string shape = ix.check();
        if (!shape.empty()) note_index("index " + std::to_string(i) + ": " + shape);
        auto& want_entries = expected[static_cast<size_t>(i - 1)];
        std::sort(want_entries.begin(), want_entries.end());
        auto got = index_entries(ix);
        if (got.size() != want_entries.size())
          note_index("index " + std::to_string(i) + ": " + std::to_string(got.size()) + " entries for " +
                     std::to_string(want_entries.size()) + " records");
        std::vector<std::pair<std::string, uint32_t>> differing;
        std::set_symmetric_difference(got.begin(), got.end(), want_entries.begin(), want_entries.end(),
                                      std::back_inserter(differing));
        for (const auto& entry : differing) out.index_records.insert(entry.second);
        auto diff = std::mismatch(got.begin(), got.end(), want_entries.begin(), want_entries.end());
        if (diff.first != got.end() && diff.second != want_entries.end())
          note_index("index " + std::to_string(i) + ": entry '" + diff.first->first + "' " +
                     std::to_string(diff.first->second) + " where a rebuild has '" + diff.second->first + "' " +
                     std::to_string(diff.second->second));
      }
    } catch (const RuntimeError& e) {
      note(std::string("error: ") + e.what());
    }
    return out;
  }

  // `kovadb check` of the table and both indexes, its words to the file CHECK.OUT.
  std::string kovadb_check() const {
    return std::string(KOVADB_PATH) + " check " + table() + " " + dir.file("SHIPID.NTX") + " " +
           dir.file("SHIPTAG.NTX") + " >" + dir.file("CHECK.OUT") + " 2>&1";
  }

  std::set<int> pids;
};

int run_command(const std::string& cmd) {
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(Appends, StationsUnderTheFileLockLoseAndDoubleNothing) {
  const int each = soak() ? 20000 : 5000;
  AppendRun run;
  run.create();
  for (int code : run.run(each, Locking::FileLock)) EXPECT_EQ(code, 0);
  const AppendRun::Faults faults = run.faults(each);
  EXPECT_EQ(faults.files, std::vector<std::string>{});
  EXPECT_EQ(faults.records, std::vector<std::string>{});
  EXPECT_EQ(faults.indexes, std::vector<std::string>{});
  EXPECT_EQ(run_command(run.kovadb_check()), 0);

  // The same table through an independent dBASE reader.
  if (run_command("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0) GTEST_SKIP() << "python3-dbfread missing";
  const std::string script = run.dir.write(
      "read.py",
      "import dbfread, sys\n"
      "seen = set()\n"
      "n = 0\n"
      "for r in dbfread.DBF(sys.argv[1], char_decode_errors='strict'):\n"
      "    pid, seq = int(r['PID']), int(r['SEQ'])\n"
      "    want = 'process %d record %d ' % (pid, seq) + '.' * ((seq * 37) % 1100)\n"
      "    if r['TAG'] != '%06d-%07d' % (seq, pid) or r['NOTE'] != want: print('bad record', n + 1); sys.exit(1)\n"
      "    seen.add((pid, seq))\n"
      "    n += 1\n"
      "print(n, len(seen), len({p for p, s in seen}))\n");
  const std::string out = run.dir.file("read.out");
  ASSERT_EQ(run_command("/usr/bin/python3 " + script + " " + run.table() + " >" + out + " 2>&1"), 0)
      << kova::test::TempDir::read(out);
  const std::string total = std::to_string(kStations * each);
  EXPECT_EQ(kova::test::TempDir::read(out), total + " " + total + " " + std::to_string(kStations) + "\n");
}

// A station killed in the middle of its appends, holding the file lock or not: the
// others go on, and the table, its memos and both indexes stay whole.
TEST(Appends, AStationKilledMidwayLeavesTheOthersWhole) {
  constexpr int kEach = 1500;
  AppendRun run;
  run.create();
  std::vector<pid_t> kids;
  for (int i = 0; i < 4; ++i) kids.push_back(fork_child([&] { return run.append_station(kEach, Locking::FileLock); }));
  {
    Station watcher;
    ASSERT_TRUE(watcher.ws.use(run.table()));
    for (int polls = 0; watcher.ws.current().lastrec() < 2000 && polls < 150000; ++polls) usleep(200);
    ASSERT_GE(watcher.ws.current().lastrec(), 2000u);
  }
  kill(kids[0], SIGKILL);
  for (pid_t k : kids) {
    run.pids.insert(static_cast<int>(k));
    EXPECT_EQ(wait_child(k), k == kids[0] ? -1 : 0);
  }
  const int killed = static_cast<int>(kids[0]);
  const AppendRun::Faults faults = run.faults(kEach, killed);
  EXPECT_EQ(faults.files, std::vector<std::string>{});
  EXPECT_EQ(faults.records, std::vector<std::string>{});
  if (!faults.indexes.empty()) {
    // Killed between writing its record and moving that record's index entries: the
    // entries of that one record still carry its former keys. The check says so and a
    // REINDEX repairs it.
    EXPECT_EQ(faults.index_records.size(), 1u) << ::testing::PrintToString(faults.indexes);
    EXPECT_NE(run_command(run.kovadb_check()), 0);
    EXPECT_NE(kova::test::TempDir::read(run.dir.file("CHECK.OUT")), "ok\n");
    Station s;
    ASSERT_TRUE(s.ws.use(run.table(), UseOptions{run.with_indexes().indexes, "", true}));
    s.ws.current().reindex();
  }
  EXPECT_TRUE(run.faults(kEach, killed).none());
  EXPECT_EQ(run_command(run.kovadb_check()), 0) << kova::test::TempDir::read(run.dir.file("CHECK.OUT"));
}

// A station that appends without FLOCK still cannot collide with another: APPEND
// BLANK takes the header lock for the count and locks the new record itself.
TEST(Appends, WithoutTheFileLockTheEngineStillSerialisesAppends) {
  const int each = soak() ? 5000 : 1000;
  AppendRun run;
  run.create();
  for (int code : run.run(each, Locking::RecordOnly)) EXPECT_EQ(code, 0);
  const AppendRun::Faults faults = run.faults(each);
  EXPECT_TRUE(faults.none()) << ::testing::PrintToString(faults.files) << ::testing::PrintToString(faults.records)
                             << ::testing::PrintToString(faults.indexes);
}

// The control: the same stations on a share whose locks hold nothing. The checks
// above must see the damage, or they would prove nothing. On a loaded machine the
// stations may happen to run one after another and collide nowhere, so a run that
// shows no damage is repeated on a fresh table a few times.
TEST(Appends, ControlWithoutWorkingLocksIsCaught) {
  const int each = soak() ? 5000 : 600;
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    AppendRun run;
    run.create();
    // Stations may stop on what the others wrote, but only with a clear error.
    for (int code : run.run(each, Locking::Ignored)) {
      EXPECT_TRUE(code == 0 || code == 5 || code == 90) << code;
    }
    const AppendRun::Faults faults = run.faults(each);
    caught = !faults.records.empty() && !faults.indexes.empty() && run_command(run.kovadb_check()) != 0;
  }
  EXPECT_TRUE(caught) << "five runs without working locks showed no lost record, index fault and failed check";
}

}  // namespace
}  // namespace kova::stations
