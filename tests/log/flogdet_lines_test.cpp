// Ctrl-U on one line and the line form in the detail browse: Ctrl-U takes the line's
// amount and tax off its own log's header; the form leaves the totals.
#include "dbchose_fixture.h"
#include "flogdet_fixture.h"

namespace kova::test {
namespace {

TEST_F(DetailBrowse, F3OpensOnTheSelectedLogsFirstLine) {
  s.key(kF3);
  s.at_wait([&] {
    EXPECT_EQ(s.rt().db.selected(), shiplog::kLogDetArea);
    EXPECT_EQ(current_item(), "WIDGET");
  });
  s.keys({kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
}

TEST_F(DetailBrowse, CtrlUTakesTheLineOffItsHeaderAndCtrlUAgainPutsItBack) {
  s.keys({kF3, kCtrlU});
  s.at_wait([&] {
    // 3 x 10.00 taxable at 0.06 leaves 4 x 2.50 untaxed, and the panel says so.
    EXPECT_EQ(text(8, 13, 10), "     10.00") << s.dump();
    EXPECT_DOUBLE_EQ(s.rt().eval("B->TAXES").number(), 0.00);
    EXPECT_EQ(text(24, 28, 9), "<DELETED>");
  });
  s.keys({kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_TRUE(lines()[0].deleted);
  // The weight is not the line's to take off.
  expect_totals("1001", {10.00, 0.00, 12.0});

  s.keys({kF3, kCtrlU, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_FALSE(lines()[0].deleted);
  expect_totals("1001", {40.00, 1.80, 12.0});
}

TEST_F(DetailBrowse, CtrlUOnALineOfTheNeighbouringLogChangesOnlyThatHeader) {
  s.keys({kF3, kDown, kDown});
  s.at_wait([&] { EXPECT_EQ(current_item(), "BOLT"); });
  s.keys({kCtrlU, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  expect_totals("1002", {0, 0, 0.5});
  expect_totals("1001", {40.00, 1.80, 12.0});
}

TEST_F(DetailBrowse, AHeaderLockedElsewhereIsWaitedForAndTheOtherStationsTotalsAddedTo) {
  OtherStation other(s);
  ASSERT_TRUE(other.ws.use(s.dir().file("LOGHEAD.DBF")));
  table::Area& header = other.ws.current();
  header.go_to(1);
  ASSERT_TRUE(header.lock());
  s.keys({kF3, kCtrlU});
  // Our station waits for the header; meanwhile the other one changes its totals and
  // then lets it go.
  bool waited = false;
  s.at_wait([&] {
    waited = true;
    header.replace({{"SUBTOTAL", Value::num(100, 2)}, {"TAXES", Value::num(5, 2)}});
    header.unlock();
  });
  s.keys({kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_TRUE(waited);
  expect_totals("1001", {70.00, 3.20, 12.0});
}

TEST_F(DetailBrowse, ALineMovedToAnotherLogOnTheFormLeavesBothHeaders) {
  s.keys({kF3, kEnter});
  s.keys("1002");
  s.keys({kPgDn, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(lines()[0].log, "1002");
  expect_totals("1001", {40.00, 1.80, 12.0});
  expect_totals("1002", {14.00, 0.70, 0.5});
}

TEST_F(DetailBrowse, EscOnTheFormKeepsTheLineAndTheTotals) {
  s.keys({kF3, kF2});
  s.keys("9");
  s.keys({kEsc, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(lines()[0].qty, 3);
  expect_totals("1001", {40.00, 1.80, 12.0});
}

// A line recalled after its quantity grew on the form would carry the header past
// what its totals can hold: the line stays deleted and the totals as they were.
TEST_F(DetailBrowse, CtrlURecallBeyondWhatTheTotalsHoldIsRefused) {
  make(data::loghead(), {header("1001", 1, 501, 0.06, {9999990.00, 1.80, 12.0})});
  s.keys({kF3, kCtrlU, kF2, kDown, kDown, kDown});
  s.keys("9999");
  s.keys({kPgDn, kCtrlU});
  s.at_wait([&] {
    EXPECT_EQ(s.row_text(24).find("Line Not Recalled!  The Log's Totals Cannot Hold Its Quantity and Price."), 0u)
        << s.dump();
  });
  s.keys({kEsc, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(s.row_text(1).find("field numeric overflow"), std::string::npos) << s.dump();
  EXPECT_EQ(lines()[0].qty, 9999);
  EXPECT_TRUE(lines()[0].deleted);
  expect_totals("1001", {9999960.00, 0.00, 12.0});
}

}  // namespace
}  // namespace kova::test
