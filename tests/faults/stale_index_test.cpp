// After PACK or ZAP the records have moved: an index that could not be rebuilt then
// lists records where they no longer are. It must not open as if it were sound.
#include <cerrno>

#include "fault_fixture.h"

namespace kova::faults {
namespace {

TEST(StaleIndex, AnIndexNotRebuiltAfterPackOrZapDoesNotOpenAsSound) {
  LogFiles files;
  for (const char* change : {"pack", "zap"}) {
    for (unsigned op : {unsigned{io::kOpOpen}, unsigned{io::kOpTruncate}, unsigned{io::kOpWrite}}) {
      const std::string when =
          std::string(change) + ", the index's first " + io::op_name(static_cast<io::Op>(op)) + " failing";
      files.restore();
      io::FaultIO faulty(*files.io);
      {
        Station s(faulty, files.clock);
        ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(true)));
        faulty.count_only(op, "LNAME");
        faulty.fail_at(1, ENOSPC);
        table::Area& a = s.ws.current();
        EXPECT_THROW(std::string(change) == "pack" ? a.pack() : a.zap(), RuntimeError) << when;
        const uint32_t count = a.table().record_count();
        EXPECT_TRUE(count == 5 || count == (std::string(change) == "pack" ? 3u : 0u)) << when << ": " << count;
      }
      Station fresh(*files.io, files.clock);
      try {
        ASSERT_TRUE(fresh.ws.use(files.path("LOG.DBF"), files.use(true))) << when;
        EXPECT_EQ(table::check_index(fresh.ws, fresh.ws.selected(), files.path("LNAME.NTX")),
                  std::vector<std::string>{})
            << when << ": the index opened but lists records that moved";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::IndexCorrupted) << when << ": " << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace kova::faults
