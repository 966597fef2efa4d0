// An append that meets another station's file lock says that it waits, and for
// which lock, instead of a silent pause; it appends once the lock is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <fstream>
#include <memory>
#include <string>

#include "kovadb_run.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/table.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

TEST(KovadbAppendWait, SaysItWaitsForAnotherStationsFileLock) {
  TempDir dir;
  const std::string t = dir.file("T.DBF");
  ASSERT_EQ(run_kovadb({"create", t, "-"}, "NAME,C,8\n").code, 0);
  std::ofstream(dir.file("a.txt")) << "\"ALPHA\"\r\n";
  auto io = io::make_posix_io();
  SystemClock clock;
  std::unique_ptr<table::Table> other;
  ASSERT_EQ(table::Table::open(*io, clock, t, {}, other), table::OpenStatus::Ok);
  ASSERT_TRUE(other->lock_file());
  // kovadb runs with its error text in a file this test watches: the other station
  // lets go once the append has said that it waits.
  const std::string err = dir.file("err"), out = dir.file("out");
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(err.c_str(), "w", stderr) || !freopen(out.c_str(), "w", stdout)) _exit(127);
    execl(KOVADB_PATH, KOVADB_PATH, "append", t.c_str(), "FROM", dir.file("a.txt").c_str(), "DELIMITED", nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 2000 && TempDir::read(err).find("waiting") == std::string::npos; ++i) usleep(10000);
  other->unlock_file();
  int status = 0;
  waitpid(pid, &status, 0);
  KovadbOutcome r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = TempDir::read(err);
  r.out = TempDir::read(out);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "kovadb: another station holds the file lock of " + t +
                       " (it is appending or indexing); waiting up to 30 s\n");
  EXPECT_EQ(r.out, "appended 1 records to " + t + "\n");
}

// An import meets the lock as an append does: it waits for it, then imports.
TEST(KovadbAppendWait, AnImportWaitsForAnotherStationsFileLockToo) {
  TempDir dir;
  const std::string t = dir.file("T.DBF");
  ASSERT_EQ(run_kovadb({"create", t, "-"}, "NAME,C,8\n").code, 0);
  std::ofstream(dir.file("a.csv")) << "NAME\r\nALPHA\r\nBETA\r\n";
  auto io = io::make_posix_io();
  SystemClock clock;
  std::unique_ptr<table::Table> other;
  ASSERT_EQ(table::Table::open(*io, clock, t, {}, other), table::OpenStatus::Ok);
  ASSERT_TRUE(other->lock_file());
  const std::string err = dir.file("err"), out = dir.file("out");
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(err.c_str(), "w", stderr) || !freopen(out.c_str(), "w", stdout)) _exit(127);
    execl(KOVADB_PATH, KOVADB_PATH, "import", t.c_str(), "FROM", dir.file("a.csv").c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 2000 && TempDir::read(err).find("waiting") == std::string::npos; ++i) usleep(10000);
  other->unlock_file();
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << TempDir::read(err);
  EXPECT_EQ(TempDir::read(err), "kovadb: another station holds the file lock of " + t +
                                    " (it is appending or indexing); waiting up to 30 s\n");
  EXPECT_EQ(TempDir::read(out), "imported 2 records into " + t + "\n");
}

}  // namespace
}  // namespace kova::test
