// Ctrl-U on one line and the line form in the detail browse: the header totals of
// the line's own log follow.
#include "dbchose_fixture.h"
#include "flogdet_fixture.h"

namespace kova::test {
namespace {

TEST_F(DetailBrowse, F3OpensOnTheSelectedLogsFirstLine) {
  s.key(kF3);
  s.at_wait([&] {
    EXPECT_EQ(s.rt().db.selected(), kLogDetArea);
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
  expect_totals("1001", {10.00, 0.00, 6.0});
  expect_totals_follow_lines();

  s.keys({kF3, kCtrlU, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_FALSE(lines()[0].deleted);
  expect_totals("1001", {40.00, 1.80, 12.0});
  expect_totals_follow_lines();
}

TEST_F(DetailBrowse, CtrlUOnALineOfTheNeighbouringLogChangesOnlyThatHeader) {
  s.keys({kF3, kDown, kDown});
  s.at_wait([&] { EXPECT_EQ(current_item(), "BOLT"); });
  s.keys({kCtrlU, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  expect_totals("1002", {0, 0, 0});
  expect_totals("1001", {40.00, 1.80, 12.0});
}

TEST_F(DetailBrowse, AHeaderLockedElsewhereIsWaitedForAndTheSumCountsTheOtherStationsChange) {
  OtherStation other(s);
  ASSERT_TRUE(other.ws.use(s.dir().file("LOGHEAD.DBF")));
  other.ws.current().go_to(1);
  ASSERT_TRUE(other.ws.current().lock());
  s.keys({kF3, kCtrlU});
  // Our station waits for the header; meanwhile the other one deletes the log's other
  // line and then lets the header go.
  bool waited = false;
  s.at_wait([&] {
    waited = true;
    other.ws.select(2);
    ASSERT_TRUE(other.ws.use(s.dir().file("LOGDET.DBF")));
    other.ws.current().go_to(2);
    ASSERT_TRUE(other.ws.current().lock());
    other.ws.current().delete_record();
    other.ws.current().unlock();
    other.ws.select(1);
    other.ws.current().unlock();
  });
  s.keys({kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_TRUE(waited);
  expect_totals("1001", {0, 0, 0});
  expect_totals_follow_lines();
}

TEST_F(DetailBrowse, EditingQuantityOrPriceOnTheFormCarriesIntoTheTotals) {
  // The form's fields in order: LOG, ITEM, DESC, QTY, DESC2, PRICE.
  s.keys({kF3, kF2});
  s.at_wait([&] { EXPECT_EQ(text(1, 30, 20), "[ FULL SCREEN EDIT ]") << s.dump(); });
  s.keys({kDown, kDown, kDown});
  s.keys("5");
  s.keys({kDown, kDown});
  s.keys("11");
  s.keys({kPgDn, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(lines()[0].qty, 5);
  EXPECT_EQ(lines()[0].price, 11);
  expect_totals("1001", {65.00, 3.30, 16.0});
  expect_totals_follow_lines();
}

TEST_F(DetailBrowse, ALineMovedToAnotherLogOnTheFormLeavesOneHeaderForTheOther) {
  s.keys({kF3, kEnter});
  s.keys("1002");
  s.keys({kPgDn, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  expect_totals("1001", {10.00, 0.00, 6.0});
  // The moved line is taxed at its new log's rate: (30 + 14) x 0.05.
  expect_totals("1002", {44.00, 2.20, 6.5});
  expect_totals_follow_lines();
}

TEST_F(DetailBrowse, EscOnTheFormKeepsTheLineAndTheTotals) {
  s.keys({kF3, kF2});
  s.keys("9");
  s.keys({kEsc, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(lines()[0].qty, 3);
  expect_totals("1001", {40.00, 1.80, 12.0});
}

}  // namespace
}  // namespace kova::test
