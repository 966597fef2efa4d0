// A failure (no space, an I/O error, access refused, no locks) injected at the n-th
// call of each change, once or from then on, for every n until the change goes
// through: each time a table error, no crash, no lock left behind, and files that
// open and check clean (or name only a record left past the counted ones).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "fault_support.h"

namespace kova::faults {
namespace {

struct Change {
  const char* name;
  bool exclusive;
  std::function<void(table::Area&)> run;
  // The states a change may leave: the record count before and after it.
  uint32_t count_before, count_after;
};

const std::vector<Change>& changes() {
  static const std::vector<Change> all = {
      {"append", false,
       [](table::Area& a) {
         if (!a.append_blank()) throw std::runtime_error("append refused");
         a.replace({{"NAME", Value::chr("NEW")}, {"CODE", Value::num(9)}});
       },
       5, 6},
      {"replace", false,
       [](table::Area& a) {
         a.go_to(3);
         if (!a.lock()) throw std::runtime_error("lock refused");
         a.replace("CODE", Value::num(33));
       },
       5, 5},
      {"memo write", false,
       [](table::Area& a) {
         a.go_to(3);
         if (!a.lock()) throw std::runtime_error("lock refused");
         a.replace("NOTE", Value::memo(std::string(1500, 'm')));
       },
       5, 5},
      {"index update", false,
       [](table::Area& a) {
         a.go_to(1);
         if (!a.lock()) throw std::runtime_error("lock refused");
         a.replace("NAME", Value::chr("ZZ"));
       },
       5, 5},
      {"pack", true, [](table::Area& a) { a.pack(); }, 5, 3},
      {"zap", true, [](table::Area& a) { a.zap(); }, 5, 0},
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
  EXPECT_TRUE(only_an_uncounted_tail(after.table_faults)) << when << ": " << ::testing::PrintToString(after.table_faults);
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
  EXPECT_TRUE(third == "text of record 3" || (std::string(c.name) == "memo write" && third == std::string(1500, 'm')))
      << when << ": " << third.substr(0, 40);
}

class Injected : public ::testing::TestWithParam<int> {};

TEST_P(Injected, EveryCallOfEveryChangeOnceAndFromThenOn) {
  const int err = GetParam();
  LogFiles files;
  for (const Change& c : changes()) {
    for (bool persistent : {false, true}) {
      bool finished = false;
      uint64_t n = 1;
      for (; n <= 400 && !finished; ++n) {
        const std::string when = std::string(c.name) + (persistent ? ", from call " : ", at call ") +
                                 std::to_string(n) + " " + std::strerror(err);
        files.restore();
        io::FaultIO faulty(*files.io);
        {
          Station s(faulty, files.clock);
          ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(c.exclusive))) << when;
          // Closing a file, or unlocking a range of an open one, always succeeds on the
          // host (and closing lets go of every lock), so neither is made to fail.
          faulty.count_only(io::kOpAll & ~(io::kOpClose | io::kOpUnlock));
          faulty.fail_at(n, err, persistent);
          try {
            c.run(s.ws.current());
            finished = faulty.calls() < n;
          } catch (const RuntimeError& e) {
            EXPECT_FALSE(std::string(e.what()).empty()) << when;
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
          faulty.reset();
        }
        expect_old_or_new(c, persistent, look_afterwards(files), when);
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_TRUE(finished) << c.name << ": still failing after " << n << " calls";
      ::testing::Test::RecordProperty(std::string(c.name) + (persistent ? " persistent" : " once"),
                                      std::to_string(n - 1) + " rounds");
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
