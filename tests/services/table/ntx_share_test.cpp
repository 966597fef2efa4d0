// Sharing an index between stations: changes made through another handle (or another
// process) are noticed, changes wait for the file's lock, and a failed or interrupted
// write leaves a file that opens and checks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "ntx_fixture.h"
#include "services/files/fault_io.h"
#include "services/table/internal/ntx_format.h"
#include "services/value/error.h"
#include "support/child_process.h"
#include "support/fault_rounds.h"

namespace kova::table::test {
namespace {

struct Shared : ::testing::Test {
  NtxFixture fx;
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  NtxOptions opts;
  void SetUp() override {
    opts.clock = &clock;
    std::vector<Entry> entries;
    for (uint32_t r = 1; r <= 1000; ++r) entries.emplace_back(key_of(r * 2, 6), r);  // even keys only
    fx.build(entries, 6, false, 1024, opts);
  }
};

TEST_F(Shared, ChangesByAnotherHandleAreNoticed) {
  auto a = NtxFile::open(*fx.io, fx.path, opts);
  auto b = NtxFile::open(*fx.io, fx.path, opts);
  NtxCursor ca(*a);
  ASSERT_TRUE(ca.seek(key_of(500, 6)));
  ASSERT_EQ(ca.recno(), 250u);

  ASSERT_TRUE(b->insert(key_of(499, 6), 5000));  // just before a's entry
  ASSERT_TRUE(ca.prev());
  EXPECT_EQ(ca.recno(), 5000u);
  ASSERT_TRUE(b->remove(key_of(500, 6), 250));
  ASSERT_TRUE(b->remove(key_of(502, 6), 251));
  ASSERT_TRUE(ca.next());
  EXPECT_EQ(ca.recno(), 252u);  // 500 and 502 are gone
  EXPECT_EQ(a->entry_count(), 999u);

  // A rebuild by the other station replaces everything a's cache held.
  b.reset();
  auto rebuilt = fx.build({{key_of(1, 6), 7}, {key_of(2, 6), 8}}, 6, false, 1024, opts);
  EXPECT_EQ(scan(*a), (std::vector<Entry>{{key_of(1, 6), 7}, {key_of(2, 6), 8}}));
  EXPECT_EQ(a->check(), "");
}

TEST_F(Shared, ChangesWaitForTheLockThroughTheClock) {
  auto a = NtxFile::open(*fx.io, fx.path, opts);
  // Another station holds the change lock.
  auto other = io::make_posix_io();
  io::Handle h;
  ASSERT_TRUE(other->open(fx.path, io::kRead | io::kWrite, h).ok());
  ASSERT_TRUE(other->lock(h, ntx::kLockByte, 1, io::LockKind::Write).ok());

  const int64_t before = clock.ticks_ms();
  ErrorKind kind = ErrorKind::MultipleErrors;
  try {
    a->insert(key_of(3, 6), 9000);
  } catch (const RuntimeError& e) {
    kind = e.kind();
  }
  EXPECT_EQ(kind, ErrorKind::LockRequired);
  EXPECT_GE(clock.ticks_ms() - before, opts.lock_timeout_ms);  // waited on the clock only

  ASSERT_TRUE(other->unlock(h, ntx::kLockByte, 1).ok());
  other->close(h);
  EXPECT_TRUE(a->insert(key_of(3, 6), 9000));
  EXPECT_EQ(NtxFile::open(*fx.io, fx.path, opts)->entry_count(), 1001u);
}

// A share that keeps no locks refuses a shared open, and a read-only open refuses
// changes, with an open error naming the cause; nothing is lost.
TEST_F(Shared, NoLocksOrReadOnlyRefuseChanges) {
  io::FaultIO nolocks(*fx.io);
  nolocks.count_only(io::kOpLock);
  nolocks.fail_at(1, ENOLCK, true);
  int err = 0;
  try {
    NtxFile::open(nolocks, fx.path, opts);  // sharing needs locks from the start
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    err = e.os_error();
  }
  EXPECT_EQ(err, ENOLCK);

  NtxOptions ro = opts;
  ro.read_only = true;
  auto reader = NtxFile::open(*fx.io, fx.path, ro);
  EXPECT_EQ(scan(*reader).size(), 1000u);
  ErrorKind kind = ErrorKind::MultipleErrors;
  try {
    reader->remove(key_of(2, 6), 1);
  } catch (const RuntimeError& e) {
    kind = e.kind();
  }
  EXPECT_EQ(kind, ErrorKind::OpenError);
  EXPECT_EQ(NtxFile::open(*fx.io, fx.path, opts)->check(), "");
  EXPECT_EQ(scan(*reader).size(), 1000u);
}

// Each write of changes that split pages fails in turn (once), or the writer dies there
// after part of a page. Afterwards the file opens, checks sound and holds exactly the
// entries before or after the change that was cut: a failed write is undone at once,
// a dead writer's change by the next station that opens the file.
TEST_F(Shared, FailedOrCutWritesLeaveAUsableFile) {
  const std::string good = kova::test::TempDir::read(fx.path);
  const std::vector<Entry> base = [&] {
    auto f = NtxFile::open(*fx.io, fx.path, opts);
    return scan(*f);
  }();
  for (int mode = 0; mode < 3; ++mode) {
    kova::test::at_each_call(1, 12, [&](uint64_t n) {
      std::ofstream(fx.path, std::ios::binary | std::ios::trunc)
          .write(good.data(), static_cast<std::streamsize>(good.size()));
      io::FaultIO faulty(*fx.io);
      auto file = NtxFile::open(faulty, fx.path, opts);
      auto watcher = NtxFile::open(*fx.io, fx.path, opts);  // another station, reading
      ASSERT_EQ(scan(*watcher), base);
      faulty.count_only(io::kOpWrite);
      if (mode == 0) faulty.fail_at(n, ENOSPC);
      if (mode == 1) faulty.crash_at(n, 0);
      if (mode == 2) faulty.crash_at(n, 512);
      // The leaves are full after a build: the first insert splits one.
      std::vector<Entry> before = base, after = base;
      try {
        for (uint32_t r = 0; r < 200; ++r) {
          before = after;
          after.emplace_back(key_of(1001, 6), 2000 + r);
          std::sort(after.begin(), after.end());
          file->insert(key_of(1001, 6), 2000 + r);
        }
        FAIL() << "no failure injected";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::OpenError);
      } catch (const io::SimulatedCrash&) {}
      file.reset();
      // The reading station notices an unfinished change and puts it right.
      const std::vector<Entry> seen = scan(*watcher);
      EXPECT_TRUE(seen == before || seen == after) << "mode " << mode << " write " << n;
      watcher.reset();
      auto again = NtxFile::open(*fx.io, fx.path, opts);
      const std::string fault = again->check();
      EXPECT_EQ(fault, "") << "mode " << mode << " write " << n;
      const std::vector<Entry> all = scan(*again);
      EXPECT_TRUE(all == before || all == after) << "mode " << mode << " write " << n;
      EXPECT_TRUE(again->insert(key_of(1003, 6), 1));  // and it takes changes
      EXPECT_EQ(again->check(), "");
    });
  }
}

// Several processes add keys at once; every key arrives and the tree stays sound.
TEST_F(Shared, ProcessesAddingAtOnce) {
  constexpr int kProcs = 4, kEach = 300;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    const pid_t pid = kova::test::fork_child([&, p] {
      int code = 0;
      SystemClock real;
      NtxOptions o;
      o.clock = &real;
      auto io = io::make_posix_io();
      auto file = NtxFile::open(*io, fx.path, o);
      for (int i = 0; i < kEach; ++i) {
        const uint32_t n = static_cast<uint32_t>(2 * (p * kEach + i) + 1);  // odd keys
        if (!file->insert(key_of(n, 6), 10000 + n)) code = 2;
      }
      return code;
    });
    ASSERT_GE(pid, 0);
    kids.push_back(pid);
  }
  for (pid_t pid : kids) EXPECT_EQ(kova::test::wait_child(pid), 0);
  auto file = NtxFile::open(*fx.io, fx.path, opts);
  EXPECT_EQ(file->check(), "");
  EXPECT_EQ(file->entry_count(), 1000u + kProcs * kEach);
  EXPECT_EQ(scan(*file).size(), 1000u + kProcs * kEach);
}

// A station reads while others change the file: every scan it makes is in order and
// sees whole changes only (each writer adds one entry, then takes it away again),
// never a damaged page.
TEST_F(Shared, ReadingWhileOthersChange) {
  constexpr int kWriters = 2, kScans = 10;
  const std::string stop = fx.dir.file("STOP");
  std::vector<pid_t> kids;
  for (int p = 0; p < kWriters; ++p) {
    const pid_t pid = kova::test::fork_child([&, p] {
      int code = 0;
      SystemClock real;
      NtxOptions o;
      o.clock = &real;
      auto io = io::make_posix_io();
      auto file = NtxFile::open(*io, fx.path, o);
      io::FileInfo info;
      for (uint32_t i = 0; !io->stat(stop, info).ok(); ++i) {
        const uint32_t n = 2 * (static_cast<uint32_t>(p) * 100000 + i % 5000) + 1;
        if (!file->insert(key_of(n, 6), 900000 + n)) code = 2;
        if (i == 0) fx.dir.write("READY" + std::to_string(p), "1");
        if (!file->remove(key_of(n, 6), 900000 + n)) code = 2;
        usleep(100);  // a station's pause between changes: the reader gets its turns
      }
      return code;
    });
    ASSERT_GE(pid, 0);
    kids.push_back(pid);
  }
  // Scans start once every writer is at work, and the writers stop after them.
  for (int p = 0; p < kWriters; ++p) {
    const std::string ready = fx.dir.file("READY" + std::to_string(p));
    for (int wait = 0; wait < 5000 && kova::test::TempDir::read(ready).empty(); ++wait) usleep(1000);
  }
  SystemClock real;
  NtxOptions o;
  o.clock = &real;
  o.cache_pages = 8;  // so that the reader goes to the disk while others write
  auto file = NtxFile::open(*fx.io, fx.path, o);
  for (int scan_no = 0; scan_no < kScans; ++scan_no) {
    std::vector<Entry> all = scan(*file);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_GE(all.size(), 1000u);
    EXPECT_LE(all.size(), 1000u + kWriters);
  }
  fx.dir.write("STOP", "1");
  for (pid_t pid : kids) EXPECT_EQ(kova::test::wait_child(pid), 0);
  EXPECT_EQ(file->check(), "");
  EXPECT_EQ(scan(*file).size(), 1000u);
}

}  // namespace
}  // namespace kova::table::test
