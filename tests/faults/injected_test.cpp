// A failure (no space, an I/O error, access refused, no locks) injected at the n-th
// call of each change, once or from then on, for every n until the change goes
// through: each time an open error carrying the host's code, no crash, no lock left
// behind, and files that open and check clean (or name only a record left past the
// counted ones); a change that reports success despite the failure is whole.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

#include "fault_fixture.h"
#include "support/fault_rounds.h"

namespace kova::faults {
namespace {

struct Change {
  const char* name;
  bool exclusive;
  std::function<void(table::Area&)> run;
  // The states a change may leave: the record count before and after it.
  uint32_t count_before, count_after;
  // What a change that reported success must have left (records 1, 3, 5 live first).
  std::function<void(const Afterwards&, const std::string& when)> expect_done;
};

// Records 1, 3 and 5 as the fixture made them, record 3 perhaps changed by the change.
void expect_live_three(const Afterwards& after, const std::string& when, double third_code = 3) {
  ASSERT_GE(after.names.size(), 3u) << when;
  EXPECT_EQ(after.names[0], "N1        ") << when;
  EXPECT_EQ(after.names[1], "N3        ") << when;
  EXPECT_EQ(after.names[2], "N5        ") << when;
  EXPECT_EQ(after.codes[1], third_code) << when;
}

const std::vector<Change>& changes() {
  static const std::vector<Change> all = {
      {"append", false,
       [](table::Area& a) {
         if (!a.append_blank()) throw std::runtime_error("append refused");
         a.replace({{"NAME", Value::chr("NEW")}, {"CODE", Value::num(9)}});
       },
       5, 6,
       [](const Afterwards& after, const std::string& when) {
         expect_live_three(after, when);
         ASSERT_EQ(after.names.size(), 5u) << when;
         EXPECT_EQ(after.names[3], "NEW       ") << when;
         EXPECT_EQ(after.codes[3], 9) << when;
       }},
      {"replace", false,
       [](table::Area& a) {
         a.go_to(3);
         if (!a.lock()) throw std::runtime_error("lock refused");
         a.replace("CODE", Value::num(33));
       },
       5, 5, [](const Afterwards& after, const std::string& when) { expect_live_three(after, when, 33); }},
      {"memo write", false,
       [](table::Area& a) {
         a.go_to(3);
         if (!a.lock()) throw std::runtime_error("lock refused");
         a.replace("NOTE", Value::memo(std::string(1500, 'm')));
       },
       5, 5,
       [](const Afterwards& after, const std::string& when) {
         expect_live_three(after, when);
         EXPECT_EQ(after.notes[1], std::string(1500, 'm')) << when;
       }},
      {"index update", false,
       [](table::Area& a) {
         a.go_to(1);
         if (!a.lock()) throw std::runtime_error("lock refused");
         a.replace("NAME", Value::chr("ZZ"));
       },
       5, 5,
       [](const Afterwards& after, const std::string& when) {
         ASSERT_GE(after.names.size(), 3u) << when;
         EXPECT_EQ(after.names[0], "ZZ        ") << when;
         EXPECT_EQ(after.names[1], "N3        ") << when;
       }},
      {"commit", false,
       [](table::Area& a) {
         a.go_to(3);
         if (!a.lock()) throw std::runtime_error("lock refused");
         a.replace({{"CODE", Value::num(33)}, {"NOTE", Value::memo("committed")}});
         a.commit();
       },
       5, 5,
       [](const Afterwards& after, const std::string& when) {
         expect_live_three(after, when, 33);
         EXPECT_EQ(after.notes[1], "committed") << when;
       }},
      {"pack", true, [](table::Area& a) { a.pack(); }, 5, 3,
       [](const Afterwards& after, const std::string& when) {
         EXPECT_EQ(after.count, 3u) << when;
         expect_live_three(after, when);
       }},
      {"zap", true, [](table::Area& a) { a.zap(); }, 5, 0,
       [](const Afterwards& after, const std::string& when) { EXPECT_EQ(after.count, 0u) << when; }},
  };
  return all;
}

int stale_index_rounds = 0;

// Live records as they were, or as the change leaves them.
void expect_old_or_new(const Change& c, bool persistent, const Afterwards& after, const std::string& when) {
  ASSERT_TRUE(after.opened) << when << ": " << ::testing::PrintToString(after.table_faults);
  // A shared table has one more record: another station's, appended after the fault.
  const uint32_t theirs = c.exclusive ? 0 : 1;
  EXPECT_TRUE(after.count == c.count_before + theirs || after.count == c.count_after + theirs)
      << when << ": " << after.count;
  EXPECT_TRUE(only_an_uncounted_tail(after.table_faults))
      << when << ": " << ::testing::PrintToString(after.table_faults);
  // A failed append may leave its key for a record nobody counts (the next append of
  // that number takes it over). A key update or a rebuild after PACK or ZAP that fails
  // once the table has changed leaves the index behind it; the check names the index
  // (REINDEX mends it). The table itself is never left damaged.
  for (const std::string& f : after.index_faults) EXPECT_EQ(f.rfind("LNAME.NTX: ", 0), 0u) << when << ": " << f;
  // After PACK or ZAP an index not rebuilt never opens as if it were sound.
  if (c.exclusive) {
    for (const std::string& f : after.index_faults) EXPECT_EQ(f, "LNAME.NTX: index file corrupted") << when;
  } else if (!persistent) {
    // A single failure is undone: a record whose key could not move goes back.
    for (const std::string& f : after.index_faults)
      EXPECT_EQ(f, "LNAME.NTX: 1 entry for a record that does not exist") << when;
  }
  if (!after.index_faults.empty()) ++stale_index_rounds;
  if (after.count == 0) return;
  // Records 1, 3 and 5 keep their texts unless the change itself rewrote them.
  ASSERT_GE(after.notes.size(), 3u) << when;
  EXPECT_EQ(after.notes[0], "text of record 1") << when;
  EXPECT_EQ(after.notes[2], "text of record 5") << when;
  const std::string& third = after.notes[1];
  const bool memo_change = std::string(c.name) == "memo write" || std::string(c.name) == "commit";
  EXPECT_TRUE(third == "text of record 3" || (memo_change && (third == std::string(1500, 'm') || third == "committed")))
      << when << ": " << third.substr(0, 40);
}

// The error a failed call must come out as: an open error naming the host's error
// code, or, for a lock refused with EACCES (as a host refuses a lock held elsewhere),
// a lock that could not be had.
void expect_table_error(const RuntimeError& e, int err, const std::string& when) {
  if (e.kind() == ErrorKind::LockRequired && err == EACCES) return;
  EXPECT_EQ(e.kind(), ErrorKind::OpenError) << when << ": " << e.what();
  EXPECT_EQ(e.os_error(), err) << when << ": " << e.what();
}

// After a memo text is written its blocks lie below the header's next free block, or
// another program appending a text there would write over it.
void expect_memo_header_covers_the_file(const std::string& dbt_path, const std::string& when) {
  const std::string bytes = test::TempDir::read(dbt_path);
  ASSERT_GE(bytes.size(), 4u) << when;
  auto u = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])); };
  const uint64_t next_free = u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
  EXPECT_LE(bytes.size(), next_free * table::kMemoBlock) << when << ": the memo header names block " << next_free;
}

// A change may pass over a failure only where nothing is lost by it: the sync of a
// directory, or a write to a file that a rename has already replaced (the mark PACK
// leaves in the old table for stations that opened it just before). A write, sync,
// truncate, rename or lock of a file in use that failed is never a success.
void expect_no_failure_passed_over(const std::vector<io::CallRecord>& log, int err, const std::string& when) {
  std::set<std::string> replaced;
  for (const io::CallRecord& r : log) {
    // A rename is logged as "from -> to".
    if (r.op == io::kOpRename && r.err == 0) replaced.insert(r.path.substr(r.path.find(" -> ") + 4));
    // A lock refused with EACCES may be tried again, as one held elsewhere is.
    const unsigned must_report =
        io::kOpWrite | io::kOpSync | io::kOpTruncate | io::kOpRename | (err == EACCES ? 0u : io::kOpLock);
    if (r.err != err || !(r.op & must_report)) continue;
    if (r.op == io::kOpWrite && replaced.count(r.path)) continue;
    ADD_FAILURE() << when << ": a failed " << io::op_name(r.op) << " of " << r.path << " went unreported";
  }
}

class Injected : public ::testing::TestWithParam<int> {};

TEST_P(Injected, EveryCallOfEveryChangeOnceAndFromThenOn) {
  const int err = GetParam();
  LogFiles files;
  for (const Change& c : changes()) {
    for (bool persistent : {false, true}) {
      SCOPED_TRACE(c.name);
      const uint64_t rounds = test::at_every_call_until_done(400, [&](uint64_t n, bool& finished) {
        const std::string when = std::string(c.name) + (persistent ? ", from call " : ", at call ") +
                                 std::to_string(n) + " " + std::strerror(err);
        files.restore();
        io::FaultIO faulty(*files.io);
        bool succeeded = false;
        {
          Station s(faulty, files.clock);
          ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(c.exclusive))) << when;
          // Closing a file, or unlocking a range of an open one, always succeeds on the
          // host (and closing lets go of every lock), so neither is made to fail.
          faulty.count_only(io::kOpAll & ~(io::kOpClose | io::kOpUnlock));
          faulty.fail_at(n, err, persistent);
          try {
            c.run(s.ws.current());
            succeeded = true;
            finished = faulty.calls() < n;
          } catch (const RuntimeError& e) {
            EXPECT_FALSE(std::string(e.what()).empty()) << when;
            expect_table_error(e, err, when);
          } catch (const std::exception& e) {
            // EACCES is also how a host refuses a lock another holder has: "in use".
            bool refused_lock = false;
            for (const io::CallRecord& r : faulty.log())
              refused_lock = refused_lock || (r.op == io::kOpLock && r.err == EACCES);
            if (!refused_lock) ADD_FAILURE() << when << ": not a table error: " << e.what();
          }
          if (!c.exclusive) {
            // While the failed station stays, another appends: no header lock was left.
            Station other(*files.io, files.clock);
            ASSERT_TRUE(other.ws.use(files.path("LOG.DBF"), files.use(false))) << when;
            EXPECT_TRUE(other.ws.current().append_blank()) << when << ": a lock was left behind";
          }
          if (succeeded) expect_no_failure_passed_over(faulty.log(), err, when);
          // The failing station closes while the failure lasts: closing never throws.
        }
        faulty.reset();
        const Afterwards after = look_afterwards(files);
        expect_old_or_new(c, persistent, after, when);
        if (succeeded) {
          // Success means the whole change, and files that check clean.
          c.expect_done(after, when);
          EXPECT_EQ(after.table_faults, std::vector<std::string>{}) << when;
          EXPECT_EQ(after.index_faults, std::vector<std::string>{}) << when;
          expect_memo_header_covers_the_file(files.path("LOG.DBT"), when);
        }
      });
      if (::testing::Test::HasFailure()) return;
      ::testing::Test::RecordProperty(std::string(c.name) + (persistent ? " persistent" : " once"),
                                      std::to_string(rounds) + " rounds");
    }
  }
}

// The index checks are looser than the table's: say how often they had to be.
struct StaleIndexTally : ::testing::Environment {
  void TearDown() override { std::printf("rounds leaving an index for REINDEX: %d\n", stale_index_rounds); }
};
const auto* const tally = ::testing::AddGlobalTestEnvironment(new StaleIndexTally);

INSTANTIATE_TEST_SUITE_P(Errors, Injected, ::testing::Values(ENOSPC, EIO, EACCES, ENOLCK),
                         [](const ::testing::TestParamInfo<int>& i) {
                           switch (i.param) {
                             case ENOSPC: return std::string("NoSpace");
                             case EIO: return std::string("IoError");
                             case EACCES: return std::string("AccessRefused");
                             default: return std::string("NoLocks");
                           }
                         });

}  // namespace
}  // namespace kova::faults
