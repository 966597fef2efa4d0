// The browser's view of a work area over a small real table: moves and their counts,
// the ends, emptiness under a filter and SET DELETED, column values through
// expressions (relations included), and DBEDIT through the Runtime.
#include "services/runtime/browse_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/keys/key_codes.h"
#include "services/value/error.h"
#include "support/session/session.h"

namespace kova {
namespace {

Value c(const char* s) { return Value::chr(s); }
Value n(double v) { return Value::num(v); }

struct BrowseAreaTest : ::testing::Test {
  test::Session s;
  Runtime& rt = s.rt();

  // CUST: five customers; ZONE: the zone names the customers' ZONE field relates to.
  BrowseAreaTest() {
    s.make_table("CUST.DBF", {{"NAME", 'C', 8, 0}, {"ZONE", 'N', 2, 0}},
                 {{c("Smith"), n(3)}, {c("Adams"), n(1)}, {c("Jones"), n(2)}, {c("Brown"), n(3)}, {c("Adler"), n(1)}});
    s.make_table("ZONE.DBF", {{"ZNAME", 'C', 6, 0}}, {{c("north")}, {c("south")}, {c("east")}});
    rt.db.select(1);
    s.use("CUST.DBF", "A");
  }
  std::vector<long> walk(BrowseArea& b) {
    std::vector<long> out;
    for (b.go_top(); !b.eof() && out.size() < 20; b.skip(1)) out.push_back(b.recno());
    return out;
  }
};

TEST_F(BrowseAreaTest, SkipCountsRealMovesAndStopsAtTheEnds) {
  BrowseArea b(rt.db, 1);
  b.go_top();
  EXPECT_EQ(b.recno(), 1);
  EXPECT_EQ(b.skip(3), 3);
  EXPECT_EQ(b.skip(5), 1);  // one real move, then the end-of-file position
  EXPECT_TRUE(b.eof());
  EXPECT_EQ(b.recno(), 6);
  EXPECT_EQ(b.skip(-1), -1);  // from end of file back onto the last record
  EXPECT_EQ(b.recno(), 5);
  b.go_top();
  EXPECT_EQ(b.skip(-2), 0);
  EXPECT_TRUE(b.bof());
  EXPECT_EQ(b.recno(), 1);
  b.go_bottom();
  EXPECT_EQ(b.recno(), 5);
  b.goto_record(3);
  EXPECT_EQ(b.recno(), 3);
  b.goto_record(99);  // past the table: the end-of-file position
  EXPECT_TRUE(b.eof());
}

TEST_F(BrowseAreaTest, FilterAndSetDeletedDecideWhatIsSeenAndWhetherItIsEmpty) {
  BrowseArea b(rt.db, 1);
  rt.db.area(1).go_to(3);
  ASSERT_TRUE(rt.db.area(1).lock());
  rt.db.area(1).delete_record();  // Jones
  rt.db.area(1).unlock();
  EXPECT_EQ(walk(b), (std::vector<long>{1, 2, 3, 4, 5}));
  rt.db.set_deleted(true);
  EXPECT_EQ(walk(b), (std::vector<long>{1, 2, 4, 5}));
  rt.db.area(1).set_filter("ZONE = 1");
  EXPECT_EQ(walk(b), (std::vector<long>{2, 5}));
  b.go_top();
  EXPECT_EQ(b.skip(5), 1);
  EXPECT_FALSE(b.is_empty());

  b.goto_record(5);
  rt.db.area(1).set_filter("ZONE = 7");
  EXPECT_TRUE(b.is_empty());
  EXPECT_EQ(b.recno(), 5);  // looking did not move the pointer
  rt.db.area(1).set_filter("");
  rt.db.set_deleted(false);
  b.goto_record(99);
  EXPECT_FALSE(b.is_empty());
  EXPECT_TRUE(b.eof());  // nor off the end-of-file position
}

TEST_F(BrowseAreaTest, AnEmptyTableOrAnEmptyAreaIsEmpty) {
  s.make_table("NONE.DBF", {{"X", 'C', 3, 0}}, {});
  rt.db.select(2);
  s.use("NONE.DBF");
  EXPECT_TRUE(BrowseArea(rt.db, 2).is_empty());
  EXPECT_TRUE(BrowseArea(rt.db, 9).is_empty());
  EXPECT_THROW(BrowseArea(rt.db, 256), RuntimeError);
}

TEST_F(BrowseAreaTest, ColumnsAreExpressionsInTheBrowsedAreaAndFollowRelations) {
  rt.db.select(2);
  s.use("ZONE.DBF", "Z");
  rt.db.select(1);
  rt.db.area(1).set_relation("ZONE", 2);
  rt.db.select(2);  // another area is current while the browser reads area 1
  BrowseArea b(rt.db, 1);
  const auto cols = browse_columns(rt.expr(), rt.db, 1, {"TRIM(NAME)+'!'", "Z->ZNAME", "ZONE * 10"});
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[1].name, "Z->ZNAME");
  std::vector<ColumnValue> values;
  for (const auto& col : cols) values.push_back(col.value);
  b.go_top();
  b.skip(1);
  auto row = b.values(values);
  EXPECT_EQ(row[0].text(), "Adams!");
  EXPECT_EQ(row[1].text(), "north ");
  EXPECT_EQ(row[2].number(), 10);
  b.goto_record(99);
  row = b.values(values);
  EXPECT_EQ(row[0].text(), "!");  // blank name at end of file
  EXPECT_EQ(rt.db.selected(), 2);

  const auto all = browse_columns(rt.expr(), rt.db, 1, {});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "NAME");
  EXPECT_THROW(browse_columns(rt.expr(), rt.db, 1, {"NAME +"}), RuntimeError);
}

TEST_F(BrowseAreaTest, DbeditThroughTheRuntimeShowsTheFilteredRecordsAndMoves) {
  rt.db.area(1).set_filter("ZONE <> 2");
  rt.screen.setcolor("W+/B,GR+/R");
  std::vector<long> seen;
  s.at_wait([&] {
    EXPECT_EQ(s.text(5, 10, 8), "NAME    ");
    EXPECT_EQ(s.text(6, 10, 8), "Smith   ");
    EXPECT_EQ(s.text(7, 10, 8), "Adams   ");
    EXPECT_EQ(s.text(8, 10, 8), "Brown   ");  // Jones (zone 2) is filtered out
    EXPECT_EQ(s.text(9, 10, 8), "Adler   ");
    EXPECT_EQ(s.colour(6, 19), "GR+/R");  // the current row in the enhanced colour,
    EXPECT_EQ(s.colour(6, 10), "GR/R");   // its current cell set off from the rest
    EXPECT_EQ(s.colour(7, 10), "W+/B");
  });
  s.keys({key::kDown, key::kDown});
  s.key(key::kEsc);
  rt.dbedit(5, 10, 12, 40, {"NAME", "ZONE"}, [&](int mode, int) {
    if (mode == 0) seen.push_back(static_cast<long>(rt.db.area(1).recno()));
    return rt.keys.lastkey() == key::kEsc ? 0 : 1;
  });
  EXPECT_EQ(rt.db.area(1).recno(), 4u);  // Smith, Adams, Brown
  EXPECT_EQ(seen, (std::vector<long>{1, 2, 4}));
  rt.db.select(7);
  EXPECT_THROW(rt.dbedit(0, 0, 10, 40), RuntimeError);
}

}  // namespace
}  // namespace kova
