// An index change or read that fails on the disk (not a writer that dies): the station
// that saw the failure keeps a view of the file as the file has it, undoes the change
// at once so that even a read-only station finds a whole file, and holds no lock.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "ntx_fixture.h"
#include "services/files/fault_io.h"
#include "services/value/error.h"
#include "support/fault_rounds.h"

namespace kova::table::test {
namespace {

struct NtxFault : ::testing::Test {
  NtxFixture fx;
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  std::vector<Entry> base;
  std::string good;
  void SetUp() override {
    NtxOptions opts;
    opts.clock = &clock;
    // Full leaves after a build: the first insert splits one and rewrites several pages.
    for (uint32_t r = 1; r <= 1000; ++r) base.emplace_back(key_of(r * 2, 6), r);
    fx.build(base, 6, false, 1024, opts);
    good = kova::test::TempDir::read(fx.path);
  }
  void restore() const {
    std::ofstream(fx.path, std::ios::binary | std::ios::trunc)
        .write(good.data(), static_cast<std::streamsize>(good.size()));
  }
};

TEST_F(NtxFault, AFailedChangeIsUndoneAtOnceAndTheStationSeesTheFileAsItIs) {
  for (bool shared : {true, false}) {
    NtxOptions opts;
    opts.clock = &clock;
    opts.shared = shared;
    kova::test::at_every_call_until_done(20, [&](uint64_t n, bool& finished) {
      const std::string when = std::string(shared ? "shared" : "alone") + ", write " + std::to_string(n);
      restore();
      io::FaultIO faulty(*fx.io);
      auto file = NtxFile::open(faulty, fx.path, opts);
      faulty.count_only(io::kOpWrite);
      faulty.fail_at(n, EIO);
      try {
        file->insert(key_of(1001, 6), 5000);
        finished = true;
        return;
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::OpenError) << when;
        EXPECT_EQ(e.os_error(), EIO) << when;
      }
      faulty.reset();
      // The failing station's own header and pages are those of the file.
      EXPECT_EQ(file->entry_count(), base.size()) << when;
      EXPECT_EQ(scan(*file), base) << when;
      // Nothing waits to be undone: a station that may not write reads the old file.
      if (shared) {
        NtxOptions reading = opts;
        reading.read_only = true;
        try {
          auto reader = NtxFile::open(*fx.io, fx.path, reading);
          EXPECT_EQ(scan(*reader), base) << when;
        } catch (const RuntimeError& e) {
          ADD_FAILURE() << when << ": " << e.what();
        }
      }
      // And the same station goes on changing the file.
      EXPECT_TRUE(file->insert(key_of(1003, 6), 6000)) << when;
      EXPECT_EQ(file->check(), "") << when;
      EXPECT_EQ(file->entry_count(), base.size() + 1) << when;
    });
  }
}

TEST_F(NtxFault, AFailedReadLeavesNoLockForOtherStations) {
  NtxOptions opts;
  opts.clock = &clock;
  opts.lock_timeout_ms = 2000;
  kova::test::at_every_call_until_done(10, [&](uint64_t n, bool& finished) {
    const std::string when = "read " + std::to_string(n);
    restore();
    io::FaultIO faulty(*fx.io);
    auto reader = NtxFile::open(faulty, fx.path, opts);
    NtxCursor cursor(*reader);
    ASSERT_TRUE(cursor.first());
    // Another station's change makes the reader go back to the disk.
    auto writer = NtxFile::open(*fx.io, fx.path, opts);
    ASSERT_TRUE(writer->insert(key_of(1001, 6), 5000));
    faulty.count_only(io::kOpRead);
    faulty.fail_at(n, EIO);
    try {
      cursor.seek(key_of(1000, 6));
      finished = faulty.calls() < n;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::OpenError) << when << ": " << e.what();
    }
    faulty.reset();
    const int64_t start = clock.ticks_ms();
    try {
      EXPECT_TRUE(writer->insert(key_of(1003, 6), 5001)) << when;
    } catch (const RuntimeError& e) {
      ADD_FAILURE() << when << ": the failed read left the index locked: " << e.what();
    }
    EXPECT_LT(clock.ticks_ms() - start, 100) << when;
    EXPECT_TRUE(cursor.seek(key_of(1001, 6))) << when;
  });
}

// A rebuild over an index another station has open gives the file a new change
// counter, so that station drops what it cached. Should the old counter not be
// readable, the rebuild must not go ahead with one the other station may hold.
TEST_F(NtxFault, ARebuildThatCannotReadTheOldCounterIsNotMissedByOtherStations) {
  NtxOptions opts;
  opts.clock = &clock;
  auto other = NtxFile::open(*fx.io, fx.path, opts);
  ASSERT_EQ(scan(*other), base);
  const std::vector<Entry> fresh = {{key_of(7, 6), 1}, {key_of(8, 6), 2}};
  NtxBuildSpec spec;
  spec.key = {NtxKeyType::Char, 6, 0};
  spec.key_text = "NAME";
  spec.page_size = 1024;
  NtxEntries input(6);
  for (const auto& [k, r] : fresh) input.add(k, r);
  io::FaultIO faulty(*fx.io);
  faulty.count_only(io::kOpRead);
  faulty.fail_at(1, EIO);
  try {
    auto rebuilt = NtxFile::build(faulty, fx.path, spec, input, opts);
    EXPECT_EQ(scan(*other), fresh) << "the other station kept the pages of the old file";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError) << e.what();
    EXPECT_EQ(e.os_error(), EIO);
    EXPECT_EQ(scan(*other), base);
  }
}

}  // namespace
}  // namespace kova::table::test
