// MODIFY STRUCTURE's rebuild killed at every call that changes the disk, and failing
// at each: afterwards the table opens with all its records, in the old structure or
// the new one, never a mix, and an index of its name never describes the other layout.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "fault_fixture.h"
#include "services/table/restructure.h"
#include "services/value/text.h"
#include "support/fault_rounds.h"

namespace kova::faults {
namespace {

const std::vector<FieldSpec> kNewFields = {
    {"NAME", 'C', 6, 0}, {"CODE", 'N', 5, 0}, {"NOTE", 'M', 10, 0}, {"EXTRA", 'C', 3, 0}};

constexpr unsigned kDyingCalls = io::kOpAll & ~(io::kOpRead | io::kOpSize | io::kOpStat | io::kOpList | io::kOpClose);

// The rebuild of LOG.DBF, its index LNAME.NTX standing for the index of its name;
// the index set aside is then dropped, as the utility does once it has built the new.
void modify(LogFiles& files, io::FileIO& io, Station& s) {
  std::string aside;
  table::restructure(io, files.clock, s.ws.current().table(), kNewFields, files.path("LNAME.NTX"), aside);
  if (!aside.empty()) io.remove(aside);
}

uint64_t calls_of(LogFiles& files) {
  files.restore();
  io::FaultIO counting(*files.io);
  Station s(counting, files.clock);
  if (!s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true})) return 0;
  counting.count_only(kDyingCalls);
  modify(files, counting, s);
  return counting.calls();
}

// The table as a fresh station finds it: old or new structure, five records, the
// live ones' names and texts whole, the deleted marks where they were.
void expect_old_or_new(LogFiles& files, const std::string& when) {
  Station s(*files.io, files.clock);
  ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true})) << when;
  table::Table& t = s.ws.current().table();
  const bool is_new = t.field_count() == 4;
  if (is_new) {
    EXPECT_EQ(t.fields()[0].len, 6) << when;
    EXPECT_EQ(t.fields()[3].name, "EXTRA") << when;
  } else {
    ASSERT_EQ(t.field_count(), 3) << when;
    EXPECT_EQ(t.fields()[0].len, 10) << when;
  }
  EXPECT_EQ(t.check(), std::vector<std::string>{}) << when;
  ASSERT_EQ(t.record_count(), 5u) << when;
  for (uint32_t r = 1; r <= 5; ++r) {
    t.go(r);
    EXPECT_EQ(t.deleted(), r % 2 == 0) << when << ": record " << r;
    EXPECT_EQ(text::alltrim(t.get(t.field_index("NAME")).text()), "N" + std::to_string(r)) << when;
    EXPECT_EQ(t.get(t.field_index("NOTE")).text(), "text of record " + std::to_string(r)) << when;
  }
  const bool index_there = std::filesystem::exists(files.path("LNAME.NTX"));
  if (index_there) {
    EXPECT_FALSE(is_new) << when << ": the old index beside the new table";
    EXPECT_EQ(table::check_index(s.ws, s.ws.selected(), files.path("LNAME.NTX")), std::vector<std::string>{}) << when;
  }
}

TEST(KilledModify, AtEveryCallTheOldTableOrTheNewOneIsWhole) {
  LogFiles files;
  const uint64_t calls = calls_of(files);
  ASSERT_GT(calls, 5u);
  {
    SCOPED_TRACE("finished");
    expect_old_or_new(files, "finished");
    Station s(*files.io, files.clock);
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true}));
    EXPECT_EQ(s.ws.current().table().field_count(), 4);
  }
  std::mt19937 random(kill_seed(20261225));
  const int passes = soak() ? 20 : 1;
  int died = 0;
  for (int pass = 0; pass < passes; ++pass) {
    test::at_each_call(1, calls, [&](uint64_t at) {
      files.restore();
      const size_t keep = std::uniform_int_distribution<size_t>(0, 700)(random);
      const std::string when = "killed at call " + std::to_string(at) + " of " + std::to_string(calls) + " keeping " +
                               std::to_string(keep) + " bytes";
      const int code = test::wait_child(test::fork_child(
          [&] {
            io::FaultIO dying(*files.io);
            Station s(dying, files.clock);
            if (!s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true})) return 91;
            dying.count_only(kDyingCalls);
            dying.exit_at(at, keep);
            modify(files, dying, s);
            return 0;
          },
          60));
      ASSERT_EQ(code, 137) << when;
      ++died;
      expect_old_or_new(files, when);
    });
    if (::testing::Test::HasFailure()) return;
  }
  std::printf("modify: %d rebuilds killed over %llu calls\n", died, static_cast<unsigned long long>(calls));
}

// A failure at any call (a full disk) leaves the old table as it was, its index in
// place, and no work file behind.
TEST(KilledModify, AFailureAtAnyCallLeavesTheOldTableAndNoWorkFile) {
  LogFiles files;
  const uint64_t calls = calls_of(files);
  test::at_each_call(1, calls, [&](uint64_t at) {
    files.restore();
    const std::string when = "failing at call " + std::to_string(at);
    bool failed = false;
    {
      io::FaultIO faulty(*files.io);
      Station s(faulty, files.clock);
      ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true}));
      faulty.count_only(kDyingCalls);
      faulty.fail_at(at, ENOSPC);
      try {
        modify(files, faulty, s);
      } catch (const RuntimeError&) {
        failed = true;
      }
    }
    expect_old_or_new(files, when);
    std::vector<std::string> work_files;
    for (const auto& e : std::filesystem::directory_iterator(files.work.path()))
      if (e.path().filename().string()[0] == '~') work_files.push_back(e.path().filename().string());
    Station s(*files.io, files.clock);
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true}));
    if (failed) {
      EXPECT_EQ(s.ws.current().table().field_count(), 3) << when;
      EXPECT_TRUE(std::filesystem::exists(files.path("LNAME.NTX"))) << when;
      EXPECT_EQ(work_files, std::vector<std::string>{}) << when;
    }
  });
}

// A memo file cut short: the rebuild into a character field still copies every
// record, the texts that can be read whole among them, and the new table is sound.
TEST(KilledModify, ADamagedMemoFileIsCarriedOverAsItIs) {
  LogFiles files;
  files.restore();
  std::filesystem::resize_file(files.path("LOG.DBT"), 512 + 512 * 2 + 5);  // texts 3 to 5 cut off
  table::RestructureOutcome out;
  {
    Station s(*files.io, files.clock);
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true}));
    std::string aside;
    out = table::restructure(*files.io, files.clock, s.ws.current().table(),
                             {{"NAME", 'C', 10, 0}, {"NOTE", 'C', 20, 0}}, "", aside);
  }
  EXPECT_EQ(out.records, 5u);
  Station s(*files.io, files.clock);
  ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true}));
  table::Table& t = s.ws.current().table();
  ASSERT_EQ(t.record_count(), 5u);
  EXPECT_EQ(t.check(), std::vector<std::string>{});
  t.go(1);
  EXPECT_EQ(text::alltrim(t.get(t.field_index("NOTE")).text()), "text of record 1");
  t.go(5);
  EXPECT_EQ(text::alltrim(t.get(t.field_index("NAME")).text()), "N5");
  EXPECT_FALSE(std::filesystem::exists(files.path("LOG.DBT")));  // no memo field is left
}

// A memo file whose name another tool spelt in lower case: the new structure takes
// its texts, and the new memo file replaces it under its own name, with no second
// memo file left beside it.
TEST(KilledModify, AMemoFileNamedInAnotherCaseIsTheOneReplaced) {
  LogFiles files;
  files.restore();
  std::filesystem::rename(files.path("LOG.DBT"), files.path("log.dbt"));
  {
    Station s(*files.io, files.clock);
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true}));
    modify(files, *files.io, s);
  }
  EXPECT_TRUE(std::filesystem::exists(files.path("log.dbt")));
  EXPECT_FALSE(std::filesystem::exists(files.path("LOG.DBT")));
  expect_old_or_new(files, "after the rebuild");
}

// The office's users keep their rights: the rebuilt table and memo file have the
// owner, group and mode the old ones had, whoever changes the structure.
TEST(KilledModify, TheNewFilesKeepTheOwnerAndModeOfTheOld) {
  LogFiles files;
  files.restore();
  const std::string dbf = files.path("LOG.DBF"), dbt = files.path("LOG.DBT");
  const bool root = ::geteuid() == 0;
  for (const std::string& f : {dbf, dbt}) {
    ASSERT_EQ(::chmod(f.c_str(), 0660), 0);
    if (root) ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);  // nobody
  }
  {
    Station s(*files.io, files.clock);
    ASSERT_TRUE(s.ws.use(dbf, table::UseOptions{{}, "", true}));
    modify(files, *files.io, s);
  }
  for (const std::string& f : {dbf, dbt}) {
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
    EXPECT_EQ(st.st_mode & 07777, 0660u) << f;
    if (root) EXPECT_EQ(st.st_uid, 65534u) << f;
  }
  Station s(*files.io, files.clock);
  ASSERT_TRUE(s.ws.use(dbf, table::UseOptions{{}, "", true}));
  EXPECT_EQ(s.ws.current().table().field_count(), 4);
}

}  // namespace
}  // namespace kova::faults
