// Open modes and locks between two opens of one table in this process and between
// processes: they conflict as two stations do, and keep what each must keep.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <set>

#include "services/files/fault_io.h"
#include "services/value/error.h"
#include "support/child_process.h"
#include "support/fault_rounds.h"
#include "table_fixture.h"

namespace kova::test {
namespace {

using table::OpenMode;
using table::OpenStatus;
using table::Table;

// Each test starts from a closed T.DBF with three records, IDs 1 to 3. The table opened in SetUp
// is local to it, so its exclusive hold ends before the test opens its own stations.
struct TwoStations : ::testing::Test {
  TableEnv env;
  void SetUp() override {
    env.create("T.DBF", {{"ID", 'N', 6, 0}, {"NAME", 'C', 10, 0}});
    auto t = env.open("T.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(t);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(t->append_blank());
      t->put(0, Value::num(i));
    }
  }
};

TEST_F(TwoStations, OpenModesRefuseEachOther) {
  // Each pointer is one station, and resetting it closes that station's open.
  std::unique_ptr<Table> a, b, c;
  ASSERT_EQ(env.try_open("T.DBF", OpenMode::Shared, a), OpenStatus::Ok);
  ASSERT_EQ(env.try_open("T.DBF", OpenMode::Shared, b), OpenStatus::Ok);
  EXPECT_EQ(env.try_open("T.DBF", OpenMode::Exclusive, c), OpenStatus::InUse);
  EXPECT_FALSE(c);
  a.reset();
  // One shared open that remains is enough to keep an exclusive one out.
  EXPECT_EQ(env.try_open("T.DBF", OpenMode::Exclusive, c), OpenStatus::InUse);
  b.reset();
  ASSERT_EQ(env.try_open("T.DBF", OpenMode::Exclusive, c), OpenStatus::Ok);
  EXPECT_EQ(env.try_open("T.DBF", OpenMode::Shared, a), OpenStatus::InUse);
  EXPECT_EQ(env.try_open("T.DBF", OpenMode::Exclusive, a), OpenStatus::InUse);
}

TEST_F(TwoStations, CreatingOverATableInUseIsRefused) {
  auto a = env.open("T.DBF");
  ASSERT_TRUE(a);
  try {
    env.create("T.DBF", {{"OTHER", 'C', 3, 0}});
    ADD_FAILURE() << "replaced a table that is open";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_NE(e.model().find("in use"), std::string::npos);
  }
  // The refused create must not have touched the file: the station still counts its three records.
  EXPECT_EQ(a->record_count(), 3u);
  a.reset();
  env.create("T.DBF", {{"OTHER", 'C', 3, 0}});
  auto b = env.open("T.DBF");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->record_count(), 0u);
  EXPECT_EQ(b->fields()[0].name, "OTHER");
}

// A create that fails at any call (its memo file among them) lets go of the table it
// had locked: the next create and an exclusive open go through.
TEST_F(TwoStations, AFailedCreateLeavesNoLock) {
  const std::vector<FieldSpec> fields = {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}};
  // The call number n rises from round to round, so the fault moves through the steps of the
  // create one by one.
  kova::test::at_every_call_until_done(20, [&](uint64_t n, bool& finished) {
    io::FaultIO faults(*env.io);
    // Close and unlock calls are left out of the count, so the injected error does not hit the
    // very calls that let go of the table.
    faults.count_only(io::kOpAll & ~(io::kOpClose | io::kOpUnlock));
    faults.fail_at(n, EIO);
    try {
      Table::create(faults, env.clock, env.dir.file("M.DBF"), fields);
      // Fewer calls than n means that the fault was not reached and the create ran to its end,
      // which finishes the rounds.
      finished = faults.calls() < n;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::OpenError) << "call " << n;
    }
    // This create goes through the plain file access, not the failing one, so only a lock left
    // over could stop it.
    EXPECT_NO_THROW(env.create("M.DBF", fields)) << "call " << n;
    std::unique_ptr<Table> t;
    EXPECT_EQ(env.try_open("M.DBF", OpenMode::Exclusive, t), OpenStatus::Ok) << "call " << n;
  });
}

TEST_F(TwoStations, RecordAndFileLocksConflict) {
  auto a = env.open("T.DBF");
  auto b = env.open("T.DBF");
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->lock_record());  // record 1
  EXPECT_FALSE(b->lock_record());
  EXPECT_TRUE(b->lock_record_also(2));
  // Each station is stopped by the other's record: a by record 2 here, and b by record 1 in the
  // next line.
  EXPECT_FALSE(a->lock_file());
  EXPECT_FALSE(b->lock_file());
  b->unlock();
  EXPECT_FALSE(b->lock_file());  // a still holds record 1
  a->unlock();
  ASSERT_TRUE(b->lock_file());
  EXPECT_FALSE(a->lock_record());
  // A refused append must add nothing, which the count of 3 below confirms.
  EXPECT_FALSE(a->append_blank());  // NETERR: the file is locked elsewhere
  EXPECT_EQ(b->record_count(), 3u);
  b->unlock();
  EXPECT_TRUE(a->lock_record());
}

TEST_F(TwoStations, ReleasingTheFileLockKeepsRecordLocks) {
  auto a = env.open("T.DBF");
  auto b = env.open("T.DBF");
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->lock_record());  // record 1
  // A station's own record lock does not stand in the way of its file lock.
  ASSERT_TRUE(a->lock_file());
  // Under the file lock, an append adds its record to those held instead of replacing them, so
  // both 1 and 4 are still refused to b after unlock_file.
  ASSERT_TRUE(a->append_blank());  // record 4, locked for a
  EXPECT_EQ(a->recno(), 4u);
  a->unlock_file();
  EXPECT_FALSE(b->lock_record_also(1));
  EXPECT_FALSE(b->lock_record_also(4));
  EXPECT_TRUE(b->lock_record_also(2));
  EXPECT_TRUE(b->lock_record_also(3));
  // b gives up records 2 and 3 here, so the locks it gets further on are new ones.
  b->unlock();
  // A plain append releases the record held before, as LOCK() does.
  ASSERT_TRUE(a->append_blank());
  EXPECT_TRUE(b->lock_record_also(1));
  EXPECT_TRUE(b->lock_record_also(4));
  EXPECT_FALSE(b->lock_record_also(5));
  a->unlock();
  EXPECT_TRUE(b->lock_record_also(5));
}

TEST_F(TwoStations, ChangesNeedLocksAndStationsSeeEachOthersRecords) {
  auto a = env.open("T.DBF");
  auto b = env.open("T.DBF");
  ASSERT_TRUE(a && b);
  // The plus sign turns each lambda into a plain function pointer. Without it the two would have
  // different types and could not share one list.
  for (auto change : {+[](Table& t) { t.put(1, Value::chr("X")); }, +[](Table& t) { t.set_deleted(true); }}) {
    try {
      change(*a);
      ADD_FAILURE() << "changed an unlocked shared record";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::LockRequired);
      EXPECT_EQ(e.description(), "lock required");
    }
  }
  // Pack and zap need an exclusive open; a lock on a shared one is not what they ask for, hence
  // the different error kind.
  for (auto maintain : {+[](Table& t) { t.pack(); }, +[](Table& t) { t.zap(); }}) {
    try {
      maintain(*a);
      ADD_FAILURE() << "packed a shared table";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::ExclusiveRequired);
    }
  }
  // b reads record 2 before a changes it, so it has old contents that must not survive its own
  // lock further down.
  b->go(2);
  EXPECT_EQ(b->get(1).text(), std::string(10, ' '));
  a->go(2);
  ASSERT_TRUE(a->lock_record());
  a->put(1, Value::chr("CHANGED"));
  ASSERT_TRUE(a->append_blank());
  // The append has locked record 4 for a, so this put needs no further lock.
  a->put(0, Value::num(99));
  // b re-reads the count past the end and the record once it locks it.
  EXPECT_EQ(b->record_count(), 4u);
  b->go(4);
  EXPECT_DOUBLE_EQ(b->get(0).number(), 99);
  b->go(2);
  a->unlock();
  ASSERT_TRUE(b->lock_record());
  EXPECT_EQ(b->get(1).text(), "CHANGED   ");
}

TEST_F(TwoStations, FileSystemWithoutLocksIsAClearError) {
  io::FaultIO faults(*env.io);
  // Only lock calls are counted, so the file itself opens and the first attempt to lock it meets
  // ENOLCK.
  faults.count_only(io::kOpLock);
  faults.fail_at(1, ENOLCK, true);
  std::unique_ptr<Table> t;
  table::OpenOptions o;
  try {
    Table::open(faults, env.clock, env.dir.file("T.DBF"), o, t);
    ADD_FAILURE() << "opened without locks";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    // The system's error code must come through beside the plain message.
    EXPECT_EQ(e.os_error(), ENOLCK);
    EXPECT_NE(e.model().find("keeps no locks"), std::string::npos);
  }
}

TEST_F(TwoStations, LocksHoldBetweenProcesses) {
  // The pipes set the order without sleeping: ready tells the parent that record 2 is locked, and
  // done lets the child finish.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = kova::test::fork_child([&] {
    TableEnv mine;  // its own seam; the same files
    std::unique_ptr<Table> t;
    table::OpenOptions o;
    // The different return values tell which step failed in the child, as the parent sees only its
    // exit code.
    if (Table::open(*mine.io, mine.clock, env.dir.file("T.DBF"), o, t) != OpenStatus::Ok) return 3;
    t->go(2);
    if (!t->lock_record()) return 4;
    char c = 'r';
    if (write(ready[1], &c, 1) != 1) return 5;
    if (read(done[0], &c, 1) != 1) return 6;
    return 0;
  });
  char c;
  // This read blocks until the child holds its lock; opening earlier would leave the refusals
  // below to chance.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  auto a = env.open("T.DBF");
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->lock_record_also(2));
  EXPECT_TRUE(a->lock_record_also(1));
  // One record locked by another process is enough to refuse the file lock.
  EXPECT_FALSE(a->lock_file());
  std::unique_ptr<Table> ex;
  EXPECT_EQ(env.try_open("T.DBF", OpenMode::Exclusive, ex), OpenStatus::InUse);
  ASSERT_EQ(write(done[1], &c, 1), 1);
  // The child's lock on record 2 ends with the child at the latest, so it is waited for before
  // that record is tried again.
  EXPECT_EQ(kova::test::wait_child(child), 0);
  EXPECT_TRUE(a->lock_record_also(2));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(TwoStations, AppendsFromManyProcessesAllArrive) {
  constexpr int kStations = 4, kEach = 60;
  std::vector<pid_t> kids;
  for (int s = 0; s < kStations; ++s) {
    kids.push_back(kova::test::fork_child([&, s] {
      TableEnv mine;
      std::unique_ptr<Table> t;
      table::OpenOptions o;
      if (Table::open(*mine.io, mine.clock, env.dir.file("T.DBF"), o, t) != OpenStatus::Ok) return 3;
      for (int i = 0; i < kEach; ++i) {
        while (!t->append_blank()) usleep(100);
        // The numbers cannot meet: station 0 writes 1000 to 1059 and station 3 writes 4000 to
        // 4059.
        t->put(0, Value::num((s + 1) * 1000 + i));
        t->put(1, Value::chr("station " + std::to_string(s)));
        // Releasing the new record in each round keeps a station from holding its last one while
        // the others append.
        t->unlock();
      }
      return 0;
    }));
  }
  for (pid_t k : kids) EXPECT_EQ(kova::test::wait_child(k), 0);
  auto t = env.open("T.DBF");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->record_count(), 3u + kStations * kEach);
  std::set<int> ids;
  // Records 1 to 3 come from the fixture, so the stations' records start at 4.
  for (uint32_t r = 4; r <= t->record_count(); ++r) {
    t->go(r);
    ids.insert(static_cast<int>(t->get(0).number()));
  }
  // A set drops duplicates, so 240 different numbers mean that no station wrote over another's
  // record.
  EXPECT_EQ(ids.size(), static_cast<size_t>(kStations * kEach));
  EXPECT_EQ(*ids.begin(), 1000);
  EXPECT_EQ(*ids.rbegin(), kStations * 1000 + kEach - 1);
  EXPECT_TRUE(t->check().empty());
}

TEST(Stations, MemoTextsFromManyProcessesNeverShareBlocks) {
  TableEnv env;
  env.create("N.DBF", {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}});
  constexpr int kStations = 4, kEach = 25;
  std::vector<pid_t> kids;
  for (int s = 0; s < kStations; ++s) {
    kids.push_back(kova::test::fork_child([&, s] {
      TableEnv mine;
      // Real processes wait for each other in real time: a memo write waits on the
      // clock for an appender's header lock, which a virtual clock would not give.
      SystemClock real_time;
      std::unique_ptr<Table> t;
      table::OpenOptions o;
      if (Table::open(*mine.io, real_time, env.dir.file("N.DBF"), o, t) != OpenStatus::Ok) return 3;
      for (int i = 0; i < kEach; ++i) {
        while (!t->append_blank()) usleep(100);
        // The number fixes both the length and the letter of the text, so the parent can rebuild
        // what the record must hold from the number alone.
        int id = (s + 1) * 1000 + i;
        t->put(0, Value::num(id));
        // Texts of one to three blocks, so that appends interleave unevenly.
        t->put(1, Value::memo(std::string(static_cast<size_t>(100 + 400 * (i % 4)), static_cast<char>('a' + s)) +
                              std::to_string(id)));
        t->unlock();
      }
      return 0;
    }));
  }
  for (pid_t k : kids) EXPECT_EQ(kova::test::wait_child(k), 0);
  auto t = env.open("N.DBF");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->record_count(), static_cast<uint32_t>(kStations * kEach));
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    t->go(r);
    int id = static_cast<int>(t->get(0).number());
    // For 3007 this gives station 2 and i = 7. As 7 % 4 is 3, the text is 1300 times the letter c,
    // then "3007".
    int s = id / 1000 - 1, i = id % 1000;
    std::string want =
        std::string(static_cast<size_t>(100 + 400 * (i % 4)), static_cast<char>('a' + s)) + std::to_string(id);
    EXPECT_EQ(t->get(1).text(), want) << "record " << r;
  }
  // The check's own findings are printed on failure, since a bare false would not tell which rule
  // broke.
  EXPECT_TRUE(t->check().empty()) << ::testing::PrintToString(t->check());
}

TEST(Stations, AStationThatDiesReleasesItsLocks) {
  TableEnv env;
  env.create("X.DBF", {{"ID", 'N', 6, 0}});
  // One pipe is enough here, as the child is not told to finish but killed.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = kova::test::fork_child([&] {
    TableEnv mine;
    std::unique_ptr<Table> t;
    table::OpenOptions o;
    if (Table::open(*mine.io, mine.clock, env.dir.file("X.DBF"), o, t) != OpenStatus::Ok) return 3;
    // The append leaves record 1 locked and the file lock comes on top, so two kinds of lock are
    // held when the process dies.
    if (!t->append_blank() || !t->lock_file()) return 4;
    char c = 'r';
    if (write(ready[1], &c, 1) != 1) return 5;
    pause();  // killed here, holding the file lock and the new record
    return 0;
  });
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  auto t = env.open("X.DBF");
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->lock_file());
  EXPECT_FALSE(t->append_blank());
  // SIGKILL cannot be caught, so no destructor runs in the child and only the system can release
  // its locks.
  kill(child, SIGKILL);
  // A child ended by a signal is reported as -1. Waiting also makes sure that it is gone before
  // the locks are tried.
  EXPECT_EQ(kova::test::wait_child(child), -1);
  EXPECT_TRUE(t->lock_record_also(1));
  EXPECT_TRUE(t->lock_file());
  EXPECT_TRUE(t->append_blank());
  // The record appended by the dead station stays in the table, so this append makes the second.
  EXPECT_EQ(t->record_count(), 2u);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace kova::test
