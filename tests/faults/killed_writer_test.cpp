// Writers killed at random moments: a child process dies (_exit(137)) at a random
// call of appends, a pack, a zap or a reindex, part of its last write on the disk.
// Afterwards the table opens, its header count agrees with its size, the killed
// writer's records form a prefix of what it meant to append, PACK and ZAP leave the
// old table or the new one, never a mix, and an index is whole or named as damaged.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include "fault_fixture.h"
#include "support/fault_rounds.h"

namespace kova::faults {
namespace {

constexpr int kAppends = 12;

std::string writer_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "W%04d", i);
  return name;
}

// The killed writer's work: appends in order (twelve, or until it is killed), or a
// pack, a zap or a reindex.
void append_in_order(table::Area& a, int appends = kAppends) {
  for (int i = 1; i <= appends; ++i) {
    if (!a.append_blank()) throw std::runtime_error("append refused");
    const std::string name = writer_name(i);
    a.replace(
        {{"NAME", Value::chr(name)}, {"CODE", Value::num(i)}, {"NOTE", Value::memo("note " + std::string(name))}});
    a.unlock();
  }
}

struct Work {
  const char* name;
  bool exclusive;
  std::function<void(table::Area&)> run;
};

const Work kWorks[] = {
    {"appends", false, [](table::Area& a) { append_in_order(a); }},
    {"pack", true, [](table::Area& a) { a.pack(); }},
    {"zap", true, [](table::Area& a) { a.zap(); }},
    {"reindex", true, [](table::Area& a) { a.reindex(); }},
};

// Every call that changes the disk or takes a lock is a moment to die at.
constexpr unsigned kDyingCalls = io::kOpAll & ~(io::kOpRead | io::kOpSize | io::kOpStat | io::kOpList | io::kOpClose);

// Runs the work once through a counting seam and returns its number of calls.
uint64_t calls_of(LogFiles& files, const Work& w) {
  files.restore();
  io::FaultIO counting(*files.io);
  uint64_t n = 0;
  {
    Station s(counting, files.clock);
    if (!s.ws.use(files.path("LOG.DBF"), files.use(w.exclusive))) return 0;
    counting.count_only(kDyingCalls);
    w.run(s.ws.current());
    n = counting.calls();
  }
  return n;
}

// The child's end: 137 when it died at its call, 0 when the work went through first.
int run_and_die(LogFiles& files, const Work& w, uint64_t at, size_t keep) {
  return test::wait_child(test::fork_child(
      [&] {
        io::FaultIO dying(*files.io);
        Station s(dying, files.clock);
        if (!s.ws.use(files.path("LOG.DBF"), files.use(w.exclusive))) return 91;
        dying.count_only(kDyingCalls);
        dying.exit_at(at, keep);
        w.run(s.ws.current());
        return 0;
      },
      60));
}

int torn_index_headers = 0;

// `got` is the first bytes of `meant` and blanks after them (none of it included).
bool is_cut_short(const std::string& got, const std::string& meant) {
  if (got.size() != meant.size()) return false;
  size_t k = 0;
  while (k < got.size() && got[k] == meant[k]) ++k;
  return got.find_first_not_of(' ', k) == std::string::npos;
}

void expect_sound_after(LogFiles& files, const Work& w, const std::string& when, int appends = kAppends) {
  expect_count_agrees_with_size(files.path("LOG.DBF"), when);
  Afterwards after = look_afterwards(files);
  ASSERT_TRUE(after.opened) << when << ": " << ::testing::PrintToString(after.table_faults);
  // A record the writer left past the count is no record to a reader.
  EXPECT_EQ(after.count, header_count_of(files.path("LOG.DBF"))) << when;
  const std::string kind = w.name;
  // The write a crash cuts short is the one in progress: in an append, the last
  // record's values written over its blank ones. Its fields may then be part new, part
  // blank, and the check names such a field (a power cut can do that to a record that
  // spans two sectors; no file format without a journal can prevent it).
  const std::string last_record = "record " + std::to_string(after.count) + ": ";
  std::vector<std::string> table_faults;
  for (const std::string& f : after.table_faults)
    if (!(kind == "appends" && f.rfind(last_record, 0) == 0)) table_faults.push_back(f);
  EXPECT_TRUE(only_an_uncounted_tail(table_faults)) << when << ": " << ::testing::PrintToString(after.table_faults);
  for (const std::string& f : after.index_faults) EXPECT_EQ(f.rfind("LNAME.NTX: ", 0), 0u) << when << ": " << f;
  if (kind == "appends") {
    // An index may list the record being appended before any header counts it, or
    // still under its blank key when the writer died between the record and its key.
    // An index header (324 bytes, one sector) cut short by the crash is unreadable:
    // the open names it, and REINDEX mends it.
    const std::string last_key = "LNAME.NTX: record " + std::to_string(after.count) + " listed under the wrong key";
    for (const std::string& f : after.index_faults) {
      const bool torn_header = f == "LNAME.NTX: index file corrupted";
      EXPECT_TRUE(f == "LNAME.NTX: 1 entry for a record that does not exist" || f == last_key || torn_header)
          << when << ": " << f;
      torn_index_headers += torn_header;
    }
    ASSERT_GE(after.count, 5u) << when;
    ASSERT_LE(after.count, 5u + static_cast<uint32_t>(appends)) << when;
    // Live records: 1, 3, 5, then the writer's W01... in order and without a gap. The
    // last may have been counted before its values were written (blank then), or its
    // values cut short by the crash: the start of its name, blanks after.
    ASSERT_EQ(after.names.size(), 3 + (after.count - 5)) << when;
    for (size_t i = 3; i < after.names.size(); ++i) {
      const std::string name = writer_name(static_cast<int>(i - 2)) + "     ";
      const bool last = i + 1 == after.names.size();
      EXPECT_TRUE(after.names[i] == name || (last && is_cut_short(after.names[i], name)))
          << when << ": record " << i << " is '" << after.names[i] << "'";
    }
  } else {
    const uint32_t done = kind == "pack" ? 3 : kind == "zap" ? 0 : 5;
    // An index not rebuilt after the records moved, or cut short while it was being
    // rebuilt, never opens as if it were sound.
    for (const std::string& f : after.index_faults) EXPECT_EQ(f, "LNAME.NTX: index file corrupted") << when;
    EXPECT_TRUE(after.count == 5 || after.count == done) << when << ": " << after.count << " records";
    // The old table still has its deleted records; the new one has none.
    EXPECT_EQ(after.names.size(), after.count == 5 ? 3u : after.count) << when;
  }
  if (after.count >= 5 || (kind == "pack" && after.count == 3)) {
    ASSERT_GE(after.notes.size(), 3u) << when;
    EXPECT_EQ(after.notes[0], "text of record 1") << when;
    EXPECT_EQ(after.notes[1], "text of record 3") << when;
    EXPECT_EQ(after.notes[2], "text of record 5") << when;
  }
}

TEST(KilledWriter, AtRandomMomentsOfAppendsPackZapAndReindex) {
  LogFiles files;
  const int rounds = soak() ? 1000 : 50;
  for (const Work& w : kWorks) {
    const uint64_t calls = calls_of(files, w);
    ASSERT_GT(calls, 0u) << w.name;
    std::mt19937 random(kill_seed(20261222));
    int died = 0;
    for (int round = 0; round < rounds; ++round) {
      files.restore();
      const uint64_t at = std::uniform_int_distribution<uint64_t>(1, calls + 1)(random);
      const size_t keep = std::uniform_int_distribution<size_t>(0, 700)(random);
      const std::string when = std::string(w.name) + " killed at call " + std::to_string(at) + " of " +
                               std::to_string(calls) + " keeping " + std::to_string(keep) + " bytes";
      const int code = run_and_die(files, w, at, keep);
      ASSERT_TRUE(code == 137 || (code == 0 && at > calls)) << when << ": exit " << code;
      died += code == 137;
      expect_sound_after(files, w, when);
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(died, rounds / 2) << w.name;
    std::printf("%s: %d of %d writers died, %d index headers torn\n", w.name, died, rounds, torn_index_headers);
    torn_index_headers = 0;
  }
}

// REINDEX writes the new index where the old one was. Killed half-way through the
// pages of an index that no longer matched its table, it leaves the old index as it
// was, the new one whole, or one that opens as damaged: never the old header over part
// of the new pages.
TEST(KilledWriter, InTheMiddleOfTheRebuildOfAStaleIndex) {
  LogFiles files;
  constexpr uint32_t kRecords = 5 + 2000;
  {
    // Pages of keys the index has never seen: records appended with the index, their
    // names then changed by a program that kept no index.
    Station s(*files.io, files.clock);
    ASSERT_TRUE(
        s.ws.use(files.pristine.file("LOG.DBF"), table::UseOptions{{files.pristine.file("LNAME.NTX")}, "", true}));
    table::Area& a = s.ws.current();
    for (int i = 1; i <= 2000; ++i) ASSERT_TRUE(a.append_blank());
    s.ws.close_all();
    ASSERT_TRUE(s.ws.use(files.pristine.file("LOG.DBF"), table::UseOptions{{}, "", true}));
    for (uint32_t r = 6; r <= kRecords; ++r) {
      a.go_to(r);
      a.replace("NAME", Value::chr(writer_name(static_cast<int>(4000 - r))));
    }
  }
  files.restore();
  const std::vector<std::string> stale = look_afterwards(files).index_faults;
  ASSERT_FALSE(stale.empty());
  const Work& reindex = kWorks[3];
  const uint64_t calls = calls_of(files, reindex);
  ASSERT_GT(calls, 0u);
  int died = 0;
  test::at_each_call(1, calls + 1, [&](uint64_t at) {
    for (size_t keep : {size_t{0}, size_t{4096 * 3 + 100}}) {
      files.restore();
      const std::string when = "reindex killed at call " + std::to_string(at) + " of " + std::to_string(calls) +
                               " keeping " + std::to_string(keep) + " bytes";
      const int code = run_and_die(files, reindex, at, keep);
      ASSERT_TRUE(code == 137 || (code == 0 && at > calls)) << when << ": exit " << code;
      died += code == 137;
      Afterwards after = look_afterwards(files);
      ASSERT_TRUE(after.opened) << when;
      EXPECT_EQ(after.count, kRecords) << when;
      EXPECT_TRUE(after.table_faults.empty()) << when << ": " << ::testing::PrintToString(after.table_faults);
      EXPECT_TRUE(after.index_faults.empty() || after.index_faults == stale ||
                  after.index_faults == std::vector<std::string>{"LNAME.NTX: index file corrupted"})
          << when << ": " << ::testing::PrintToString(after.index_faults);
      if (::testing::Test::HasFailure()) return;
    }
  });
  if (::testing::Test::HasFailure()) return;
  EXPECT_EQ(died, static_cast<int>(2 * calls));
}

// A station's terminal closed (SIGHUP) or its process killed (SIGKILL) while it
// appends in a loop through the real seam: the same rules hold.
TEST(KilledWriter, StationKilledBySignalWhileAppending) {
  LogFiles files;
  const int rounds = soak() ? 200 : 12;
  std::mt19937 random(kill_seed(1222));
  uintmax_t grown = 0;
  for (int round = 0; round < rounds; ++round) {
    const int signal = round % 2 == 0 ? SIGHUP : SIGKILL;
    files.restore();
    const pid_t pid = test::fork_child(
        [&] {
          Station s(*files.io, files.clock);
          if (s.ws.use(files.path("LOG.DBF"), files.use(false))) append_in_order(s.ws.current(), 5000);
          return 0;
        },
        60);
    ASSERT_GT(pid, 0);
    // Until it has appended something, then a random while longer.
    for (int i = 0; i < 2000 && std::filesystem::file_size(files.path("LOG.DBF")) <=
                                    std::filesystem::file_size(files.pristine.file("LOG.DBF"));
         ++i)
      usleep(500);
    usleep(std::uniform_int_distribution<unsigned>(0, 20000)(random));
    kill(pid, signal);
    const int code = test::wait_child(pid);
    const std::string when =
        std::string(signal == SIGHUP ? "SIGHUP" : "SIGKILL") + " in round " + std::to_string(round);
    ASSERT_NE(code, -2) << when;
    EXPECT_EQ(code, -1) << when << ": the writer finished before the signal";
    expect_sound_after(files, kWorks[0], when, 5000);
    if (::testing::Test::HasFailure()) return;
    grown +=
        std::filesystem::file_size(files.path("LOG.DBF")) - std::filesystem::file_size(files.pristine.file("LOG.DBF"));
  }
  // Each round killed a writer in the middle of its appends, not before them.
  EXPECT_GT(grown, 0u);
  std::printf("killed writers appended %ju bytes of records in %d rounds\n", static_cast<uintmax_t>(grown), rounds);
}

}  // namespace
}  // namespace kova::faults
