/*
 * Checks how shiplog::fopendb opens the log's six tables in areas 1 to 6 and what it leaves behind
 * when one cannot be opened. Each test first writes real tables and index files through the
 * LogTest helpers, takes away, holds or redirects some of them where its case needs it, then calls
 * fopendb and reads back the areas, row 24 or the handler's record. kAreas is the one picture of a
 * full opening, shared by the tests that expect it. Scripted waits and handlers have to be in
 * place before the call, because fopendb runs to its end inside it.
 */
#include "log/fopendb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "services/table/workspace.h"

namespace kova::test {
namespace {

struct AreaExpectation {
  int area;
  std::string alias;
  std::vector<std::string> keys;
};

// The keys are compared as text, so each expression must match to the letter, and they stand in
// index order. The PHONE key yields the last four characters: "(217)555-0101" gives "0101", and
// the four spaces in front keep a short "12" at full width, as "  12".
const std::vector<AreaExpectation> kAreas = {
    {1, "CUSTOMER", {"CUSTOMER", "NAME", "SHIPNAME", "RIGHT(space(4)+RTRIM(PHONE),4)", "ZIP"}},
    {2, "LOGHEAD", {"LOG", "SHIPNAME", "INVOICE", "CUSTOMER", "SHIPPER"}},
    {3, "LOGDET", {"LOG", "ITEM", "INVOICE", "CUSTOMER"}},
    {4, "INV", {"ITEM", "DESC", "VENDOR+DESC", "VENDITEM", "TYPE"}},
    {5, "SHIPPER", {"SHIPPER"}},
    {6, "SHIPPERS", {"SHIPPER", "NAME"}},
};

// ASSERT_TRUE returns from this helper alone: at the first unopened area the remaining areas go
// unchecked, but the calling test carries on.
void expect_all_open(Runtime& rt) {
  for (const AreaExpectation& a : kAreas) {
    SCOPED_TRACE("area " + std::to_string(a.area));
    table::Area& area = rt.db.area(a.area);
    ASSERT_TRUE(area.used());
    EXPECT_EQ(area.alias(), a.alias);
    std::vector<std::string> keys;
    for (int i = 1; i <= area.index_count(); ++i) keys.push_back(area.index_key(i));
    EXPECT_EQ(keys, a.keys);
    EXPECT_EQ(area.index_order(), 1);
  }
}

using Fopendb = LogTest;

TEST_F(Fopendb, OpensTheSixTablesInAreasAToFWithTheirIndexesAtTheTop) {
  make_all();
  ASSERT_TRUE(shiplog::fopendb(s.rt()));
  expect_all_open(s.rt());
  // At the top by index 1, and the letters name the areas.
  EXPECT_EQ(s.rt().eval("B->LOG").text(), "1001        ");
  EXPECT_EQ(s.rt().db.area(2).recno(), 2u);
  // make_all stores customer 2 as record 1, so reading 1 here shows that the CUSTOMER index, not
  // record order, sets the top.
  EXPECT_EQ(s.rt().eval("A->CUSTOMER").number(), 1);
  EXPECT_EQ(s.rt().eval("C->ITEM").text(), "WIDGET      ");
  EXPECT_EQ(s.rt().eval("F->NAME").text().substr(0, 13), "United Parcel");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(s.tones().total(), 0);
}

// No table lies in the session's own directory here, so one looked up through the wrong setting
// would not be found. LOGHEAD, LOGDET and SHIPPERS share D_DBLOC, and each setting carries its
// closing backslash.
TEST_F(Fopendb, EachTableComesFromItsOwnDirectorySetting) {
  make(data::customer(), {customer_record(1)}, "CUS");
  make(data::inv(), {}, "INVDIR");
  make_pos_shippers("POS");
  make(data::loghead(), sample_headers(), "LOGS");
  make(data::logdet(), sample_lines(), "LOGS");
  make(data::shippers(), {}, "LOGS");
  set_var("D_CUSLOC", Value::chr("CUS\\"));
  set_var("D_INVLOC", Value::chr("INVDIR\\"));
  set_var("D_POSLOC", Value::chr("POS\\"));
  set_var("D_DBLOC", Value::chr("LOGS\\"));
  ASSERT_TRUE(shiplog::fopendb(s.rt()));
  expect_all_open(s.rt());
}

struct FailureCase {
  std::string removed;  // the table file taken away
  bool opens;
  std::string message;  // row 24; "" for none
  int first_closed;     // the area that failed (and is closed)
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.removed; }

class FopendbFailure : public LogTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FopendbFailure, MissingTableIsReportedAsTheLogAsks) {
  const FailureCase& c = GetParam();
  make_all();
  // Only the table file goes; its index files stay. This has to follow make_all, which writes the
  // table.
  remove_file(c.removed);
  // The message reaches the terminal and stays there for a moment before the next
  // screen could erase it.
  std::string shown;
  // Keeps the first text a frame shows on row 24. Where no message is expected it must stay empty,
  // so one that flashed up and was erased would still fail the case.
  s.terminal().on_frame([&] {
    if (shown.empty()) shown = s.row_text(24);
  });
  const int64_t start = s.clock().ticks_ms();
  EXPECT_EQ(shiplog::fopendb(s.rt()), c.opens);
  EXPECT_EQ(row(24), c.message);
  EXPECT_EQ(shown, c.message);
  // Held only when the log cannot open; the optional point-of-sale table may be missing.
  EXPECT_EQ(s.clock().ticks_ms() - start >= 1000, !c.opens && !c.message.empty());
  if (c.message.empty()) {
    EXPECT_EQ(s.tones().total(), 0);
  } else {
    ASSERT_EQ(s.tones().total(), 1);
    EXPECT_EQ(s.tones().recent().front().frequency, 2323);
  }
  // Areas before the failing one stay open; it is closed; the log goes on past area 5.
  for (int n = 1; n < c.first_closed; ++n) EXPECT_TRUE(s.rt().db.used(n)) << n;
  EXPECT_FALSE(s.rt().db.used(c.first_closed));
  // One check for both outcomes: without LOGDET.DBF areas 4 to 6 must be closed, while without
  // SHIPPER.DBF area 6 must be open. For SHIPPERS.DBF the loop has nothing left to visit.
  for (int n = c.first_closed + 1; n <= 6; ++n) EXPECT_EQ(s.rt().db.used(n), c.opens) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FopendbFailure,
    ::testing::Values(
        FailureCase{"CUSTOMER.DBF", false, "", 1},
        FailureCase{"LOGHEAD.DBF", false, "Cannot OPEN LOGHEAD.DBF!  Being Used Exclusively or Missing!", 2},
        FailureCase{"LOGDET.DBF", false, "Cannot OPEN LOGDET.DBF!  Being Used Exclusively or Missing!", 3},
        FailureCase{"INV.DBF", false, "", 4},
        FailureCase{"SHIPPER.DBF", true, "Cannot OPEN SHIPPERS.DBF!  Being Used Exclusively! or Missing!", 5},
        FailureCase{"SHIPPERS.DBF", false, "Cannot OPEN SHIPPERS.DBF!  Being Used Exclusively or Missing!", 6}));

// Another station holds the table exclusively: one count-down box per attempt (5 for
// the sibling programs' tables, 3 for the log's own), then the table's own outcome.
struct HeldCase {
  std::string held;
  std::vector<std::string> counts;
  bool opens;
  std::string message;
  int area;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.held; }

class FopendbHeld : public LogTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(FopendbHeld, TableHeldElsewhereCountsDownItsAttemptsThenGivesUp) {
  const HeldCase& c = GetParam();
  make_all();
  // A second workspace on the same files and clock plays the other station. It lives to the end of
  // the test, so the table stays held through every attempt.
  table::Workspace other{s.rt().os.fs, s.clock()};
  table::UseOptions exclusive;
  exclusive.exclusive = true;
  ASSERT_TRUE(other.use(s.dir().file(c.held), exclusive));
  std::vector<std::string> counts;
  // The script is queued before the call that uses it. Each pause of 2001 ms lets one box pass
  // before the next is read: three counts take two pauses here and a third below, ahead of the
  // message.
  for (size_t i = 0; i < c.counts.size(); ++i) {
    if (i > 0) s.script().pause_ms(2001);
    s.at_wait([&] { counts.push_back(s.text(15, 12, 13)); });
  }
  // After the count-downs, the table's message is held on the terminal.
  std::string held;
  s.script().pause_ms(2001);
  s.at_wait([&] { held = s.row_text(24); });
  EXPECT_EQ(shiplog::fopendb(s.rt()), c.opens);
  EXPECT_EQ(counts, c.counts);
  EXPECT_EQ(row(24), c.message);
  EXPECT_EQ(held, c.message);
  EXPECT_FALSE(s.rt().db.used(c.area));
  EXPECT_EQ(s.rt().db.used(6), c.opens);
}

INSTANTIATE_TEST_SUITE_P(Tables, FopendbHeld,
                         ::testing::Values(HeldCase{"CUSTOMER.DBF",
                                                    {"Count Down: 5", "Count Down: 4", "Count Down: 3", "Count Down: 2",
                                                     "Count Down: 1"},
                                                    false,
                                                    "",
                                                    1},
                                           HeldCase{"LOGHEAD.DBF",
                                                    {"Count Down: 3", "Count Down: 2", "Count Down: 1"},
                                                    false,
                                                    "Cannot OPEN LOGHEAD.DBF!  Being Used Exclusively or Missing!",
                                                    2},
                                           HeldCase{"SHIPPER.DBF",
                                                    {"Count Down: 3", "Count Down: 2", "Count Down: 1"},
                                                    true,
                                                    "Cannot OPEN SHIPPERS.DBF!  Being Used Exclusively! or Missing!",
                                                    5}));

// A missing index file is an open error for the program's handler; when the handler
// abandons it the table counts as not opened.
TEST_F(Fopendb, MissingIndexGoesToTheHandlerAndKeepsTheLogClosed) {
  make_all();
  remove_file("LOGDITEM.NTX");
  std::vector<std::string> seen;
  s.rt().errors.set_handler([&](const RuntimeError& e) {
    seen.push_back(std::string(s.rt().procs.current()));
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    return ErrorOutcome::substitute(Value::logic(false));
  });
  EXPECT_FALSE(shiplog::fopendb(s.rt()));
  // A single entry shows that the handler was asked once, while FOPENDB was the running procedure.
  EXPECT_EQ(seen, std::vector<std::string>{"FOPENDB"});
  EXPECT_EQ(row(24), "Cannot OPEN LOGDET.DBF!  Being Used Exclusively or Missing!");
  EXPECT_FALSE(s.rt().db.used(3));
}

}  // namespace
}  // namespace kova::test
