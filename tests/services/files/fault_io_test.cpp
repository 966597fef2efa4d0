// Fault injection: the n-th call fails once or from then on, only chosen operations
// count, a crash tears a write, and a forked child can be killed at the n-th call.
#include "services/files/fault_io.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "services/files/posix_io.h"
#include "support/temp_dir.h"

namespace kova::io {
namespace {

// FaultIO wraps a real FileIO, passes calls on to it, and makes a chosen one fail, crash or end
// the process. A test usually opens its file first, then picks the operations that count with
// count_only(), then sets the number of the call to hit. What reached the disk is checked past the
// wrapper, through real or TempDir::read.
class FaultIOTest : public ::testing::Test {
 protected:
  Handle open_new(const std::string& name) {
    Handle h = kNoHandle;
    // EXPECT is used because ASSERT can only return from a void function; after a failed open the
    // test goes on and is marked as failed.
    EXPECT_TRUE(faults.open(dir.file(name), kWrite | kCreate, h).ok());
    return h;
  }
  test::TempDir dir;
  // Must stay above faults: members are initialized in the order of declaration, and faults is
  // built from *real.
  std::unique_ptr<FileIO> real = make_posix_io();
  FaultIO faults{*real};
};

TEST_F(FaultIOTest, FailsOnceOrFromThenOn) {
  struct Case {
    bool persistent;
    std::vector<int> expected;  // results of five writes
  };
  for (const Case& c : {Case{false, {0, 0, ENOSPC, 0, 0}}, Case{true, {0, 0, ENOSPC, ENOSPC, ENOSPC}}}) {
    faults.reset();
    Handle h = open_new("A.DAT");
    faults.count_only(kOpWrite);
    faults.fail_at(3, ENOSPC, c.persistent);
    std::vector<int> got;
    // Each write has its own two bytes, at offsets 0, 2, 4, 6 and 8.
    for (int i = 0; i < 5; ++i) got.push_back(faults.write_at(h, "ab", 2, i * 2).err);
    EXPECT_EQ(got, c.expected) << "persistent=" << c.persistent;
    // Failed calls count as well.
    EXPECT_EQ(faults.calls(), 5u);
    faults.close(h);
  }
  // The failed write put nothing on the disk.
  EXPECT_EQ(test::TempDir::read(dir.file("A.DAT")).substr(4, 2), std::string("\0\0", 2));
}

TEST_F(FaultIOTest, CountsOnlyTheChosenOperations) {
  Handle h = open_new("A.DAT");
  faults.count_only(kOpSync | kOpRename);
  faults.fail_at(2, EIO);
  EXPECT_TRUE(faults.write_at(h, "x", 1, 0).ok());
  EXPECT_TRUE(faults.sync(h).ok());  // counted: 1
  EXPECT_TRUE(faults.write_at(h, "y", 1, 1).ok());
  EXPECT_EQ(faults.rename(dir.file("A.DAT"), dir.file("B.DAT")).err, EIO);  // counted: 2
  EXPECT_EQ(faults.calls(), 2u);
  FileInfo info;
  EXPECT_TRUE(real->stat(dir.file("A.DAT"), info).ok());  // the rename never happened

  // The log keeps every call with its file and result.
  ASSERT_GE(faults.log().size(), 5u);
  const CallRecord& last = faults.log().back();
  EXPECT_EQ(last.op, kOpRename);
  EXPECT_EQ(last.err, EIO);
  EXPECT_EQ(faults.count_of(kOpWrite), 2u);
  // count_only() limits what calls() counts, not what is logged. The log holds open, write, sync,
  // write and rename, so index 1 is the first write.
  EXPECT_EQ(faults.log()[1].path, dir.file("A.DAT"));
  EXPECT_EQ(faults.log()[1].length, 1u);
  faults.close(h);
}

TEST_F(FaultIOTest, CountsOnlyCallsOnTheChosenFiles) {
  Handle dbf = open_new("LOG.DBF"), ntx = open_new("LOG.NTX");
  // The second argument picks files by their path. The two writes to LOG.DBF do not advance the
  // count, so the fault hits the second write to LOG.NTX, the fourth in all.
  faults.count_only(kOpWrite, ".NTX");
  faults.fail_at(2, EIO);
  EXPECT_TRUE(faults.write_at(ntx, "a", 1, 0).ok());
  EXPECT_TRUE(faults.write_at(dbf, "a", 1, 0).ok());
  EXPECT_TRUE(faults.write_at(dbf, "b", 1, 1).ok());
  EXPECT_EQ(faults.write_at(ntx, "b", 1, 1).err, EIO);
  EXPECT_EQ(faults.calls(), 2u);
  faults.close(dbf);
  faults.close(ntx);
}

TEST_F(FaultIOTest, InjectsLockRefusals) {
  Handle h = open_new("T.DBF");
  faults.count_only(kOpLock);
  faults.fail_at(1, ENOLCK, true);
  EXPECT_EQ(faults.lock(h, 1u << 20, 1, LockKind::Write).err, ENOLCK);
  EXPECT_EQ(faults.lock(h, 1u << 20, 1, LockKind::Read).err, ENOLCK);
  // Unlocking is not part of kOpLock, so it passes even while each lock is refused.
  EXPECT_TRUE(faults.unlock(h, 1u << 20, 1).ok());
  faults.close(h);
}

TEST_F(FaultIOTest, CrashTearsTheWriteAndStopsAllLaterChanges) {
  Handle h = open_new("A.DAT");
  ASSERT_TRUE(faults.write_at(h, "0123456789", 10, 0).ok());
  faults.count_only(kOpWrite);
  // The write above came before this setup, so 1 means the next one. Of its 8 bytes the first 3
  // reach the disk at offset 2, which turns 0123456789 into 01abc56789.
  faults.crash_at(1, 3);
  EXPECT_THROW(faults.write_at(h, "abcdefgh", 8, 2), SimulatedCrash);
  EXPECT_TRUE(faults.crashed());
  // What a dead writer's destructors would try reaches nothing.
  EXPECT_EQ(faults.write_at(h, "ZZ", 2, 0).err, EIO);
  EXPECT_EQ(faults.truncate(h, 0).err, EIO);
  EXPECT_EQ(faults.rename(dir.file("A.DAT"), dir.file("B.DAT")).err, EIO);
  Handle other = kNoHandle;
  EXPECT_EQ(faults.open(dir.file("NEW.DAT"), kWrite | kCreate, other).err, EIO);
  EXPECT_TRUE(faults.close(h).ok());
  // Reading what is left still works.
  ASSERT_TRUE(faults.open(dir.file("A.DAT"), kRead, other).ok());
  faults.close(other);
  EXPECT_EQ(test::TempDir::read(dir.file("A.DAT")), "01abc56789");
}

TEST_F(FaultIOTest, CrashOnAPathCallDoesNotPerformIt) {
  dir.write("A.DAT", "x");
  faults.count_only(kOpRename);
  faults.crash_at(1);
  EXPECT_THROW(faults.rename(dir.file("A.DAT"), dir.file("B.DAT")), SimulatedCrash);
  FileInfo info;
  // Asking real shows the state of the disk itself, not the answer of a wrapper that has crashed.
  EXPECT_TRUE(real->stat(dir.file("A.DAT"), info).ok());
  EXPECT_EQ(real->stat(dir.file("B.DAT"), info).err, ENOENT);
}

TEST_F(FaultIOTest, ExitModeKillsAForkedWriterMidWrite) {
  const std::string path = dir.write("A.DAT", "..........");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto child_real = make_posix_io();
    FaultIO child(*child_real);
    Handle h = kNoHandle;
    // _exit ends the child at once, without the exit handlers and buffered output it inherited
    // from the test process. Codes 2 and 0 differ from 137, so the parent can tell a failed open
    // or a missed kill from the planned end.
    if (!child.open(path, kWrite, h).ok()) _exit(2);
    child.count_only(kOpWrite);
    child.exit_at(2, 4);
    child.write_at(h, "AA", 2, 0);
    child.write_at(h, "BBBBBB", 6, 4);  // dies here after 4 bytes
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 137);
  // The first write is whole. The second puts 4 of its 6 bytes at offsets 4 to 7, so the last two
  // dots remain.
  EXPECT_EQ(test::TempDir::read(path), "AA..BBBB..");
}

}  // namespace
}  // namespace kova::io
