// An index rebuilt in place by a writer that dies before its last header: the file
// says that a rebuild did not finish, whatever the moment, instead of a bare "index
// file corrupted", and REINDEX mends it.
#include "fault_fixture.h"
#include "support/fault_rounds.h"

namespace kova::faults {
namespace {

TEST(KilledRebuild, AnUnfinishedRebuildSaysSo) {
  LogFiles files;
  files.restore();
  uint64_t writes = 0;
  {
    io::FaultIO counting(*files.io);
    Station s(counting, files.clock);
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(true)));
    counting.count_only(io::kOpWrite | io::kOpTruncate, "LNAME");
    s.ws.current().reindex();
    writes = counting.calls();
  }
  ASSERT_GE(writes, 3u);  // the truncation, the header saying so, pages, the last header
  test::at_each_call(2, writes, [&](uint64_t at) {
    files.restore();
    {
      io::FaultIO dying(*files.io);
      Station s(dying, files.clock);
      ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(true)));
      dying.count_only(io::kOpWrite | io::kOpTruncate, "LNAME");
      dying.crash_at(at);
      EXPECT_THROW(s.ws.current().reindex(), io::SimulatedCrash) << "write " << at;
    }
    Station fresh(*files.io, files.clock);
    try {
      fresh.ws.use(files.path("LOG.DBF"), files.use(true));
      ADD_FAILURE() << "write " << at << ": a rebuild cut short opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::IndexCorrupted) << e.what();
      EXPECT_NE(std::string(e.what()).find("rebuild did not finish"), std::string::npos)
          << "write " << at << ": " << e.what();
    }
    fresh.ws.close_all();
    ASSERT_TRUE(fresh.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true}));
    fresh.ws.current().index_on("NAME", files.path("LNAME.NTX"), false);
    EXPECT_EQ(table::check_index(fresh.ws, fresh.ws.selected(), files.path("LNAME.NTX")), std::vector<std::string>{});
  });
}

}  // namespace
}  // namespace kova::faults
