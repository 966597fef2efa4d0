// Crash-safe whole-file writes: a failure or a crash at any step leaves the old file
// whole; reads refuse files above the given size.
#include "services/files/file_bytes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "services/files/fault_io.h"
#include "services/files/posix_io.h"
#include "support/fault_rounds.h"
#include "support/temp_dir.h"

namespace kova::files {
namespace {

class FileBytesTest : public ::testing::Test {
 protected:
  size_t files_in_dir() {
    std::vector<io::DirEntry> entries;
    real->list(dir.path(), entries);
    return entries.size();
  }
  test::TempDir dir;
  std::unique_ptr<io::FileIO> real = io::make_posix_io();
  io::FaultIO fs{*real};
};

TEST_F(FileBytesTest, ReplacesTheFileAndReadsItBack) {
  const std::string path = dir.write("A.CFG", "old contents");
  ASSERT_TRUE(atomic_write(fs, path, std::string("new\0bytes", 9)).ok());
  std::string back;
  ASSERT_TRUE(read_file(fs, path, back).ok());
  EXPECT_EQ(back, std::string("new\0bytes", 9));
  ASSERT_TRUE(atomic_write(fs, path, "").ok());
  ASSERT_TRUE(read_file(fs, path, back).ok());
  EXPECT_EQ(back, "");
  EXPECT_EQ(files_in_dir(), 1u);
  EXPECT_EQ(read_file(fs, dir.file("NONE"), back).err, ENOENT);
  EXPECT_EQ(read_file(fs, path + "x", back, 4).err, ENOENT);
  dir.write("BIG", "12345");
  EXPECT_EQ(read_file(fs, dir.file("BIG"), back, 4).err, EFBIG);
  EXPECT_EQ(back, "");
}

// Every step of the write fails in turn: the old file stays and no temporary is left.
TEST_F(FileBytesTest, AFailureAtAnyStepKeepsTheOldFile) {
  const std::string path = dir.write("A.CFG", "old contents");
  for (io::Op op : {io::kOpOpen, io::kOpWrite, io::kOpSync, io::kOpClose, io::kOpRename}) {
    fs.reset();
    fs.count_only(op);
    fs.fail_at(1, op == io::kOpWrite ? ENOSPC : EIO);
    EXPECT_FALSE(atomic_write(fs, path, "replacement").ok()) << io::op_name(op);
    EXPECT_EQ(test::TempDir::read(path), "old contents") << io::op_name(op);
    EXPECT_EQ(files_in_dir(), 1u) << io::op_name(op);
  }
  // A failing directory sync is reported although the new contents are in place.
  fs.reset();
  fs.count_only(io::kOpSyncDir);
  fs.fail_at(1, EIO);
  EXPECT_EQ(atomic_write(fs, path, "replacement").err, EIO);
  EXPECT_EQ(test::TempDir::read(path), "replacement");
}

// A writer that dies at any call leaves either the old or the new file, never a mix.
TEST_F(FileBytesTest, ACrashAtAnyCallLeavesOldOrNew) {
  const std::string path = dir.write("A.CFG", "old contents");
  test::at_every_call_until_done(20, [&](uint64_t n, bool& done) {
    fs.reset();
    fs.crash_at(n, 3);
    bool crashed = false;
    try {
      atomic_write(fs, path, "the new contents");
    } catch (const io::SimulatedCrash&) {
      crashed = true;
    }
    std::string now = test::TempDir::read(path);
    EXPECT_TRUE(now == "old contents" || now == "the new contents") << "crash at call " << n;
    done = !crashed;
    // Start the next round from the old file again.
    real->remove(path);
    dir.write("A.CFG", "old contents");
  });
}

// The same with a real process killed at each call of the seam.
TEST_F(FileBytesTest, AKilledWriterProcessLeavesOldOrNew) {
  const std::string path = dir.write("A.CFG", "old contents");
  test::at_every_call_until_done(8, [&](uint64_t n, bool& done) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto child_real = io::make_posix_io();
      io::FaultIO child(*child_real);
      child.exit_at(n, 3);
      _exit(atomic_write(child, path, "the new contents").ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    std::string now = test::TempDir::read(path);
    if (WEXITSTATUS(status) == 0) {
      EXPECT_EQ(now, "the new contents") << "finished before call " << n;
      done = true;
      return;
    }
    EXPECT_EQ(WEXITSTATUS(status), 137);
    EXPECT_TRUE(now == "old contents" || now == "the new contents") << "killed at call " << n;
    if (n == 2) {  // open, write
      EXPECT_EQ(now, "old contents") << "killed in the torn write";
    }
  });
}

}  // namespace
}  // namespace kova::files
