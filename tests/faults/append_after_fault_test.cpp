// An append whose count write failed leaves its blank key in the index for a record
// nobody counts; the next append of that record number must take the entry over, so
// the index lists every record once under its own key.
#include <cerrno>

#include "fault_fixture.h"

namespace kova::faults {
namespace {

class AppendAfterFault : public FaultyStation {};

TEST_F(AppendAfterFault, TheNextAppendTakesOverTheEntryOfTheUncountedRecord) {
  table::Area& a = s.ws.current();
  // The header's count is the last write of an append; find its number first.
  faulty.count_only(io::kOpWrite);
  ASSERT_TRUE(a.append_blank());
  const uint64_t writes = faulty.calls();
  a.unlock();
  s.ws.close_all();
  files.restore();
  ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(false)));
  table::Area& b = s.ws.current();
  faulty.count_only(io::kOpWrite);
  faulty.fail_at(writes, ENOSPC);
  EXPECT_THROW(b.append_blank(), RuntimeError);
  ASSERT_EQ(b.table().record_count(), 5u);
  // The space is back: the same record number is appended again and given its key.
  ASSERT_TRUE(b.append_blank());
  ASSERT_EQ(b.recno(), 6u);
  b.replace("NAME", Value::chr("AFTER"));
  b.unlock();
  EXPECT_EQ(table::check_index(s.ws, s.ws.selected(), files.path("LNAME.NTX")), std::vector<std::string>{});
}

// An append whose key cannot be listed throws before the header counts the record:
// the station stays on the record it was on, with that record's values.
TEST_F(AppendAfterFault, AFailedAppendLeavesThePointerOnItsRecord) {
  table::Area& a = s.ws.current();
  a.go_to(3);
  faulty.count_only(io::kOpWrite, "LNAME");
  faulty.fail_at(1, ENOSPC);
  EXPECT_THROW(a.append_blank(), RuntimeError);
  faulty.reset();
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_EQ(a.table().get(a.table().field_index("NAME")).text(), "N3        ");
  EXPECT_EQ(a.lastrec(), 5u);
}

// An append whose new record cannot be locked (refused as a lock held elsewhere is)
// is refused as a whole: nothing is counted, NETERR is set and no header lock stays.
TEST_F(AppendAfterFault, AnAppendWhoseRecordLockIsRefusedAddsNothing) {
  table::Area& a = s.ws.current();
  // The header lock is the append's first lock, the new record's the second.
  faulty.count_only(io::kOpLock, "LOG.DBF");
  faulty.fail_at(2, EACCES);
  EXPECT_FALSE(a.append_blank());
  EXPECT_TRUE(s.ws.neterr());
  faulty.reset();
  EXPECT_EQ(a.lastrec(), 5u);
  EXPECT_FALSE(a.table().locks().holds_header());
  Station other(*files.io, files.clock);
  ASSERT_TRUE(other.ws.use(files.path("LOG.DBF"), files.use(false)));
  EXPECT_TRUE(other.ws.current().append_blank());
  EXPECT_EQ(other.ws.current().recno(), 6u);
}

}  // namespace
}  // namespace kova::faults
