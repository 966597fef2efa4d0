// Moving in a work area: top, bottom, goto and skip both ways in record and index
// order, the phantom record, filters and SET DELETED, LOCATE and CONTINUE.
#include <cstdint>

#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class AreaNav : public WorkspaceTest {
 protected:
  void SetUp() override {
    make_customers();
    ASSERT_TRUE(ws.use(path("CUST.DBF")));
  }
  Area& a() { return ws.current(); }
};

TEST_F(AreaNav, RecordOrderBothWaysAndThePhantomRecord) {
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(walk_back(a()), (std::vector<uint32_t>{5, 4, 3, 2, 1}));
  a().go_bottom();
  a().skip();
  EXPECT_TRUE(a().eof());
  EXPECT_EQ(a().recno(), 6u);  // count + 1
  EXPECT_EQ(text_of(a(), "NAME"), std::string(10, ' '));
  a().skip();  // stays past the end
  EXPECT_TRUE(a().eof());
  a().skip(-1);  // back from the phantom to the last record
  EXPECT_FALSE(a().eof());
  EXPECT_EQ(a().recno(), 5u);
  a().go_top();
  a().skip(-1);
  EXPECT_TRUE(a().bof());
  EXPECT_EQ(a().recno(), 1u);
  a().skip(3);
  EXPECT_EQ(a().recno(), 4u);
  a().skip(-10);
  EXPECT_TRUE(a().bof());
  EXPECT_EQ(a().recno(), 1u);
  a().skip(10);
  EXPECT_TRUE(a().eof());
  EXPECT_EQ(a().skip(-2), -2);  // from the phantom: the last record, then one more
  EXPECT_EQ(a().recno(), 4u);
  EXPECT_EQ(a().skip(3), 1);  // onto the phantom is no record moved
  EXPECT_TRUE(a().eof());
  a().skip(INT64_MIN);
  EXPECT_TRUE(a().bof());
  EXPECT_EQ(a().recno(), 1u);
  a().go_to(3);
  EXPECT_EQ(text_of(a(), "NAME"), "Jones     ");
  a().go_to(99);
  EXPECT_TRUE(a().eof());
  EXPECT_EQ(a().recno(), 6u);
}

TEST_F(AreaNav, IndexOrderBothWays) {
  a().index_on("NAME", path("CNAME"), false);
  // Adams 2, Adler 5, Brown 4, Jones 3, Smith 1
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{2, 5, 4, 3, 1}));
  EXPECT_EQ(walk_back(a()), (std::vector<uint32_t>{1, 3, 4, 5, 2}));
  a().go_to(4);
  a().skip();
  EXPECT_EQ(a().recno(), 3u);
  a().skip(-2);
  EXPECT_EQ(a().recno(), 5u);
  a().go_bottom();
  a().skip();
  EXPECT_TRUE(a().eof());
  a().skip(-1);
  EXPECT_EQ(a().recno(), 1u);
  a().set_order(0);
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(AreaNav, EmptyTableIsBothEofAndBof) {
  make("EMPTY.DBF", {{"NAME", 'C', 5, 0}}, {});
  ws.select(2);
  ASSERT_TRUE(ws.use(path("EMPTY.DBF")));
  Area& e = ws.current();
  EXPECT_TRUE(e.eof());
  EXPECT_TRUE(e.bof());
  EXPECT_EQ(e.recno(), 1u);
  int calls = 0;
  e.index_on("NAME", path("ENAME"), false, [&](uint32_t r, uint32_t n) {
    ++calls;
    EXPECT_EQ(r + n, 0u);  // one call telling the bar there is nothing to do
  });
  EXPECT_EQ(calls, 1);
  for (int step : {1, -1}) {
    e.skip(step);
    EXPECT_TRUE(e.eof());
    EXPECT_TRUE(e.bof());
  }
  e.go_bottom();
  EXPECT_TRUE(e.eof());
  EXPECT_FALSE(e.seek(Value::chr("")));
}

TEST_F(AreaNav, FilterHidesRecordsInEveryMove) {
  a().index_on("NAME", path("CNAME"), false);
  a().set_filter("CODE > 1 .AND. CODE < 5");  // Smith 3, Jones 2, Adler 4
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{5, 3, 1}));
  EXPECT_EQ(walk_back(a()), (std::vector<uint32_t>{1, 3, 5}));
  EXPECT_FALSE(a().seek(Value::chr("Adams")));
  EXPECT_TRUE(a().eof());
  EXPECT_TRUE(a().seek(Value::chr("A")));  // the first visible match
  EXPECT_EQ(a().recno(), 5u);
  a().set_order(0);
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{1, 3, 5}));
  a().go_to(2);  // GOTO reaches a hidden record
  EXPECT_EQ(a().recno(), 2u);
  a().skip();
  EXPECT_EQ(a().recno(), 3u);
  a().set_filter("");
  EXPECT_EQ(walk(a()).size(), 5u);
  a().set_filter(Expression::compile("CODE = 5"));  // compiled by the caller
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{4}));
  EXPECT_EQ(a().filter_text(), "CODE = 5");
  // A filter that never holds: top and bottom find nothing.
  a().set_filter("CODE > 100");
  a().go_top();
  EXPECT_TRUE(a().eof());
  EXPECT_TRUE(a().bof());
  a().go_bottom();
  EXPECT_TRUE(a().eof());
  // Comparisons in the filter follow SET EXACT.
  a().set_filter("NAME = \"Ad\"");
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{2, 5}));
  ws.set_exact(true);
  EXPECT_TRUE(walk(a()).empty());
  ws.set_exact(false);
  // A condition that is not a logical counts as false.
  a().set_filter("NAME");
  EXPECT_TRUE(walk(a()).empty());
}

TEST_F(AreaNav, FilterErrorsCarryTheirPlace) {
  a().set_filter("CODE + \"x\" = 1");
  try {
    a().go_top();
    FAIL() << "bad filter passed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "type mismatch (in filter)");
  }
  try {
    a().set_filter("CODE >");
    FAIL() << "bad filter compiled";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "expression error (in filter)");
  }
}

TEST_F(AreaNav, SetDeletedHidesMarkedRecords) {
  for (uint32_t r : {1u, 4u}) {
    a().go_to(r);
    ASSERT_TRUE(a().lock());
    a().delete_record();
  }
  a().unlock();
  EXPECT_EQ(walk(a()).size(), 5u);
  a().go_to(1);
  EXPECT_TRUE(a().deleted());
  ws.set_deleted(true);
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{2, 3, 5}));
  EXPECT_EQ(walk_back(a()), (std::vector<uint32_t>{5, 3, 2}));
  a().index_on("CODE", path("CCODE"), false);
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{2, 3, 5}));  // codes 1 2 4
  EXPECT_FALSE(a().seek(Value::num(3)));                   // Smith is deleted
  ws.set_deleted(false);
  EXPECT_TRUE(a().seek(Value::num(3)));
}

TEST_F(AreaNav, LocateAndContinue) {
  EXPECT_TRUE(a().locate("SINCE < CTOD(\"01/01/24\")"));
  EXPECT_EQ(a().recno(), 2u);
  EXPECT_TRUE(a().found());
  EXPECT_TRUE(a().continue_locate());
  EXPECT_EQ(a().recno(), 4u);
  EXPECT_TRUE(a().continue_locate());
  EXPECT_EQ(a().recno(), 5u);
  EXPECT_FALSE(a().continue_locate());
  EXPECT_TRUE(a().eof());
  EXPECT_FALSE(a().found());
  // WHILE searches from the current record and stops where it fails.
  a().go_to(2);
  EXPECT_FALSE(a().locate("CODE = 5", "CODE < 3"));
  EXPECT_EQ(a().recno(), 4u);
  EXPECT_FALSE(a().eof());
  try {
    a().locate("NOSUCHNAME = 1");
    FAIL() << "undefined name passed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "undefined identifier (in LOCATE)");
  }
}

}  // namespace
}  // namespace kova::table::test
