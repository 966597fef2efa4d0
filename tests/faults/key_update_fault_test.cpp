// A REPLACE whose record was written but whose key could not move in an index (no
// room for the index to grow, say) puts the record back as it was, so that every
// index still lists it under its key.
#include <cerrno>

#include "fault_fixture.h"

namespace kova::faults {
namespace {

TEST(KeyUpdateFault, TheRecordGoesBackWhenItsKeyCannotMove) {
  LogFiles files;
  for (bool persistent : {false, true}) {
    files.restore();
    io::FaultIO faulty(*files.io);
    {
      Station s(faulty, files.clock);
      ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(false)));
      table::Area& a = s.ws.current();
      a.go_to(3);
      ASSERT_TRUE(a.lock());
      faulty.count_only(io::kOpWrite, "LNAME");
      faulty.fail_at(1, ENOSPC, persistent);
      try {
        a.replace({{"CODE", Value::num(77)}, {"NAME", Value::chr("MOVED")}});
        ADD_FAILURE() << "the failed key update went unnoticed";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.os_error(), ENOSPC) << e.what();
      }
      faulty.reset();
      // The record as this station sees it is the one on the disk.
      EXPECT_EQ(a.table().get(0).text(), "N3        ") << persistent;
      EXPECT_EQ(a.table().get(1).number(), 3) << persistent;
    }
    Afterwards after = look_afterwards(files);
    ASSERT_TRUE(after.opened);
    EXPECT_EQ(after.index_faults, std::vector<std::string>{}) << (persistent ? "persistent" : "once");
    ASSERT_EQ(after.names.size(), 3u);
    EXPECT_EQ(after.names[1], "N3        ");
  }
}

// With two indexes the first may have moved its entry when the second fails: it moves
// the entry back with the record, so both list the record under its old key.
TEST(KeyUpdateFault, AnIndexThatMovedItsEntryMovesItBack) {
  LogFiles files;
  files.restore();
  {
    Station s(*files.io, files.clock);
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(true)));
    s.ws.current().index_on("CODE", files.path("LCODE.NTX"), false);
  }
  io::FaultIO faulty(*files.io);
  Station s(faulty, files.clock);
  ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"),
                       table::UseOptions{{files.path("LNAME.NTX"), files.path("LCODE.NTX")}, "", false}));
  table::Area& a = s.ws.current();
  a.go_to(3);
  ASSERT_TRUE(a.lock());
  faulty.count_only(io::kOpWrite, "LCODE");
  faulty.fail_at(1, ENOSPC);
  EXPECT_THROW(a.replace({{"NAME", Value::chr("MOVED")}, {"CODE", Value::num(77)}}), RuntimeError);
  faulty.reset();
  EXPECT_EQ(a.table().get(0).text(), "N3        ");
  for (const char* index : {"LNAME.NTX", "LCODE.NTX"})
    EXPECT_EQ(table::check_index(s.ws, s.ws.selected(), files.path(index)), std::vector<std::string>{}) << index;
}

}  // namespace
}  // namespace kova::faults
