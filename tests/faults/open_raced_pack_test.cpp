// A station that opens a table just as another one packs or zaps it: its open found the
// old file, and the rename replaced it before the lock. It must reach the new table by
// name (or be refused while the packer holds it), never work on the file that is gone.
#include <functional>

#include "fault_fixture.h"

namespace kova::faults {
namespace {

// Runs `before_first_lock` once, between the open of the file and its first lock.
class RacingIO : public io::FaultIO {
 public:
  using FaultIO::FaultIO;
  std::function<void()> before_first_lock;

  io::Status lock(io::Handle h, uint64_t start, uint64_t len, io::LockKind kind) override {
    if (before_first_lock) {
      auto race = std::move(before_first_lock);
      before_first_lock = nullptr;
      race();
    }
    return FaultIO::lock(h, start, len, kind);
  }
};

struct Rebuild {
  const char* name;
  uint32_t records_after;
  void (*run)(table::Area&);
};

const Rebuild kRebuilds[] = {
    {"pack", 3, [](table::Area& a) { a.pack(); }},
    {"zap", 0, [](table::Area& a) { a.zap(); }},
};

TEST(OpenRacedPack, TheOpenReachesTheNewTableByName) {
  LogFiles files;
  for (const Rebuild& rb : kRebuilds) {
    files.restore();
    Station packer(*files.io, files.clock);
    ASSERT_TRUE(packer.ws.use(files.path("LOG.DBF"), files.use(true))) << rb.name;
    RacingIO racing(*files.io);
    racing.before_first_lock = [&] {
      rb.run(packer.ws.current());
      packer.ws.close_all();
    };
    Station late(racing, files.clock);
    ASSERT_TRUE(late.ws.use(files.path("LOG.DBF"), files.use(false))) << rb.name;
    ASSERT_FALSE(racing.before_first_lock) << rb.name << ": the race did not run";
    table::Area& a = late.ws.current();
    EXPECT_EQ(a.table().record_count(), rb.records_after) << rb.name;
    // What it appends lands in the table the directory names.
    ASSERT_TRUE(a.append_blank()) << rb.name;
    a.replace({{"NAME", Value::chr("LATE")}, {"NOTE", Value::memo("late text")}});
    a.unlock();
    late.ws.close_all();

    Afterwards after = look_afterwards(files);
    ASSERT_TRUE(after.opened) << rb.name;
    EXPECT_EQ(after.count, rb.records_after + 1) << rb.name;
    ASSERT_FALSE(after.names.empty()) << rb.name;
    EXPECT_EQ(after.names.back(), "LATE      ") << rb.name;
    EXPECT_EQ(after.notes.back(), "late text") << rb.name;
    EXPECT_TRUE(after.table_faults.empty()) << rb.name << ": " << ::testing::PrintToString(after.table_faults);
    EXPECT_TRUE(after.index_faults.empty()) << rb.name << ": " << ::testing::PrintToString(after.index_faults);
  }
}

TEST(OpenRacedPack, WhileThePackerHoldsTheNewTableTheOpenIsRefused) {
  LogFiles files;
  files.restore();
  Station packer(*files.io, files.clock);
  ASSERT_TRUE(packer.ws.use(files.path("LOG.DBF"), files.use(true)));
  RacingIO racing(*files.io);
  racing.before_first_lock = [&] { packer.ws.current().pack(); };
  Station late(racing, files.clock);
  EXPECT_FALSE(late.ws.use(files.path("LOG.DBF"), files.use(false)));
  EXPECT_FALSE(late.ws.current().used());
  packer.ws.close_all();
  ASSERT_TRUE(late.ws.use(files.path("LOG.DBF"), files.use(false)));
  EXPECT_EQ(late.ws.current().table().record_count(), 3u);
}

}  // namespace
}  // namespace kova::faults
