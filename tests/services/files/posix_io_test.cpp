// The POSIX seam: positioned I/O, listing, and OFD byte-range locks within one process
// and between processes.
#include "services/files/posix_io.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "support/temp_dir.h"

namespace kova::io {
namespace {

// Exercises the FileIO from make_posix_io on real files in a temporary directory: positioned reads
// and writes, open flags, directory operations and byte-range locks. Calls report through a Status
// whose err holds an errno value, while sizes, handles and entries come back through reference
// arguments. The lock tests take bytes from 2^40 upwards, far past the few bytes the files hold,
// so a lock needs no data beneath it. Conflicts are made by opening one path more than once, first
// inside one process and then across a fork.
constexpr uint64_t kLockBase = uint64_t{1} << 40;

class PosixIOTest : public ::testing::Test {
 protected:
  // The first test also reads through this handle, so kWrite has to grant reading too. EXPECT is
  // used because ASSERT cannot leave a function that returns a value; the caller closes the
  // handle.
  Handle open_rw(const std::string& path) {
    Handle h = kNoHandle;
    Status st = fs->open(path, kWrite | kCreate, h);
    EXPECT_TRUE(st.ok()) << st.message();
    return h;
  }
  test::TempDir dir;
  std::unique_ptr<FileIO> fs = make_posix_io();
};

TEST_F(PosixIOTest, WritesAndReadsAtOffsetsAndStopsAtTheEnd) {
  Handle h = open_rw(dir.file("A.DAT"));
  ASSERT_TRUE(fs->write_at(h, "hello", 5, 0).ok());
  ASSERT_TRUE(fs->write_at(h, "XY", 2, 10).ok());  // leaves a hole of zeros
  uint64_t size = 0;
  ASSERT_TRUE(fs->size(h, size).ok());
  EXPECT_EQ(size, 12u);

  char buf[32];
  size_t got = 0;
  // Asks for 32 bytes from offset 3 of a 12-byte file and gets 9: "lo", the five zeros at offsets
  // 5 to 9, and "XY". The expected string carries an explicit length because a plain literal would
  // end at its first zero.
  ASSERT_TRUE(fs->read_at(h, buf, sizeof buf, 3, got).ok());
  EXPECT_EQ(std::string(buf, got), std::string("lo\0\0\0\0\0XY", 9));
  // Offset 50 is past the end, which counts as a success with zero bytes and not as an error.
  ASSERT_TRUE(fs->read_at(h, buf, 4, 50, got).ok());
  EXPECT_EQ(got, 0u);

  ASSERT_TRUE(fs->truncate(h, 2).ok());
  ASSERT_TRUE(fs->sync(h).ok());
  ASSERT_TRUE(fs->size(h, size).ok());
  EXPECT_EQ(size, 2u);
  ASSERT_TRUE(fs->close(h).ok());
  EXPECT_EQ(test::TempDir::read(dir.file("A.DAT")), "he");
}

TEST_F(PosixIOTest, OpenFlagsAndErrors) {
  Handle h = kNoHandle;
  EXPECT_EQ(fs->open(dir.file("MISSING"), kRead, h).err, ENOENT);
  EXPECT_EQ(h, kNoHandle);
  // POSIX open accepts a directory for reading, so EISDIR has to come from an extra check behind
  // this call.
  EXPECT_EQ(fs->open(dir.path(), kRead, h).err, EISDIR);

  dir.write("OLD.TXT", "old text");
  // kExclusiveNew refuses an existing file even without kCreate beside it.
  EXPECT_EQ(fs->open(dir.file("OLD.TXT"), kWrite | kExclusiveNew, h).err, EEXIST);
  ASSERT_TRUE(fs->open(dir.file("OLD.TXT"), kWrite | kTruncate, h).ok());
  fs->close(h);
  EXPECT_EQ(test::TempDir::read(dir.file("OLD.TXT")), "");

  ASSERT_TRUE(fs->open(dir.file("RO.TXT"), kRead | kCreate, h).ok());
  EXPECT_EQ(fs->write_at(h, "x", 1, 0).err, EBADF);
  fs->close(h);
  EXPECT_FALSE(Status{ENOENT}.message().empty());
  EXPECT_EQ(Status{}.message(), "success");
}

TEST_F(PosixIOTest, PathOperations) {
  ASSERT_TRUE(fs->mkdir(dir.file("SUB")).ok());
  EXPECT_EQ(fs->mkdir(dir.file("SUB")).err, EEXIST);
  dir.write("SUB/one.txt", "12345");
  ASSERT_TRUE(fs->rename(dir.file("SUB/one.txt"), dir.file("SUB/TWO.TXT")).ok());

  std::vector<DirEntry> entries;
  ASSERT_TRUE(fs->list(dir.path(), entries).ok());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "SUB");
  EXPECT_TRUE(entries[0].info.is_dir);
  // The vector still holds SUB from the first listing, so a size of one afterwards shows that list
  // replaces old contents.
  ASSERT_TRUE(fs->list(dir.file("SUB"), entries).ok());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "TWO.TXT");
  EXPECT_EQ(entries[0].info.size, 5u);
  EXPECT_GT(entries[0].info.mtime, 0);

  // A dangling link is left out, and does not spoil the listing.
  ASSERT_EQ(symlink(dir.file("GONE").c_str(), dir.file("SUB/LINK").c_str()), 0);
  ASSERT_TRUE(fs->list(dir.file("SUB"), entries).ok());
  EXPECT_EQ(entries.size(), 1u);

  FileInfo info;
  ASSERT_TRUE(fs->stat(dir.file("SUB/TWO.TXT"), info).ok());
  EXPECT_FALSE(info.is_dir);
  EXPECT_TRUE(fs->sync_dir(dir.file("SUB")).ok());
  ASSERT_TRUE(fs->remove(dir.file("SUB/TWO.TXT")).ok());
  ASSERT_TRUE(fs->remove(dir.file("SUB/LINK")).ok());
  EXPECT_EQ(fs->stat(dir.file("SUB/TWO.TXT"), info).err, ENOENT);
  EXPECT_EQ(fs->list(dir.file("NOPE"), entries).err, ENOENT);
}

// Two opens of one file in one process hold separate locks that conflict, like two
// DOS handles; closing an unrelated descriptor of the file keeps them.
TEST_F(PosixIOTest, OfdLocksConflictBetweenTwoOpensOfOneProcess) {
  const std::string path = dir.write("T.DBF", "data");
  Handle a = open_rw(path), b = open_rw(path);

  ASSERT_TRUE(fs->lock(a, kLockBase + 7, 1, LockKind::Write).ok());
  EXPECT_EQ(fs->lock(b, kLockBase + 7, 1, LockKind::Write).err, EAGAIN);
  EXPECT_EQ(fs->lock(b, kLockBase + 7, 1, LockKind::Read).err, EAGAIN);
  EXPECT_TRUE(fs->lock(b, kLockBase + 8, 1, LockKind::Write).ok());  // another record

  // Traditional process-owned fcntl locks would be dropped by this close, and b would then get the
  // byte that a holds.
  Handle c = open_rw(path);
  ASSERT_TRUE(fs->close(c).ok());
  EXPECT_EQ(fs->lock(b, kLockBase + 7, 1, LockKind::Write).err, EAGAIN);

  ASSERT_TRUE(fs->unlock(a, kLockBase + 7, 1).ok());
  EXPECT_TRUE(fs->lock(b, kLockBase + 7, 1, LockKind::Write).ok());

  // Shared opens: read locks on one byte coexist, a write lock does not.
  ASSERT_TRUE(fs->lock(a, kLockBase, 1, LockKind::Read).ok());
  ASSERT_TRUE(fs->lock(b, kLockBase, 1, LockKind::Read).ok());
  EXPECT_EQ(fs->lock(a, kLockBase, 1, LockKind::Write).err, EAGAIN);

  // Closing a handle releases its locks.
  ASSERT_TRUE(fs->close(b).ok());
  // Until its close, b held byte 7 for writing and shared the base byte. The next request turns
  // a's own read lock into a write lock.
  EXPECT_TRUE(fs->lock(a, kLockBase + 7, 1, LockKind::Write).ok());
  EXPECT_TRUE(fs->lock(a, kLockBase, 1, LockKind::Write).ok());
  fs->close(a);
}

TEST_F(PosixIOTest, LockRangesAreChecked) {
  Handle a = open_rw(dir.file("T.DBF"));
  // To fcntl a length of 0 means "up to the end of the file, however far it grows", so it must be
  // refused, not passed on.
  EXPECT_EQ(fs->lock(a, kLockBase, 0, LockKind::Write).err, EINVAL);
  // The end of this range wraps round: 2^64 - 2 + 4 comes out as 2.
  EXPECT_EQ(fs->lock(a, UINT64_MAX - 1, 4, LockKind::Write).err, EINVAL);
  // The file lock range of the table layer is representable.
  EXPECT_TRUE(fs->lock(a, kLockBase + 1, uint64_t{1} << 32, LockKind::Write).ok());
  fs->close(a);
}

// A child process holding a lock makes the parent's attempt fail with EAGAIN; once the
// child ends, the lock is free.
TEST_F(PosixIOTest, OfdLocksConflictBetweenProcesses) {
  const std::string path = dir.write("T.DBF", "data");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // An OFD lock belongs to the open file description, which fork shares, so the child opens the
    // file for itself to be a real rival. It leaves through _exit to stay out of the rest of the
    // test run, with a different code for each step that can fail.
    auto child_fs = make_posix_io();
    Handle h = kNoHandle;
    if (!child_fs->open(path, kWrite, h).ok()) _exit(2);
    if (!child_fs->lock(h, kLockBase + 3, 1, LockKind::Write).ok()) _exit(3);
    char c = 'r';
    if (write(ready[1], &c, 1) != 1) _exit(4);
    if (read(done[0], &c, 1) != 1) _exit(5);
    _exit(0);
  }
  char c = 0;
  // Blocks until the child reports its lock, so the attempts below cannot run ahead of it.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  Handle h = open_rw(path);
  EXPECT_EQ(fs->lock(h, kLockBase + 3, 1, LockKind::Write).err, EAGAIN);
  EXPECT_EQ(fs->lock(h, kLockBase + 3, 1, LockKind::Read).err, EAGAIN);
  EXPECT_TRUE(fs->lock(h, kLockBase + 4, 1, LockKind::Write).ok());
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  // The lock goes when the child's descriptor is closed at exit, so the parent must wait for that
  // end before trying the byte again.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs->lock(h, kLockBase + 3, 1, LockKind::Write).ok());
  fs->close(h);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
}  // namespace kova::io
