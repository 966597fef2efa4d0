// New lines in the detail browse: items from the inventory (F3) and a line that is
// not in the inventory (Ctrl-N), both tied to the current line's log.
#include "flogdet_fixture.h"

#include "services/value/date.h"

namespace kova::test {
namespace {

TEST_F(DetailBrowse, InventoryItemsBecomeLinesWithWholeQuantitiesAddedToTheTotals) {
  s.keys({kF3, kF3, kEnter});
  s.at_wait([&] {
    EXPECT_EQ(text(11, 26, 27), "[ ENTER COST, PRICE & QTY ]") << s.dump();
    EXPECT_EQ(text(13, 18, 4), "AXLE");
    // The input starts on the quantity.
    EXPECT_EQ(s.cursor_row(), 18);
  });
  s.keys("2.6");
  s.key(kEnter);
  // The chooser comes back one item further down.
  s.at_wait([&] { EXPECT_EQ(s.rt().eval("D->ITEM").text().substr(0, 6), "SPRING"); });
  s.key(kEnter);
  s.keys("1.4");
  s.key(kPgDn);
  // Esc on the box adds nothing.
  s.keys({kEnter, kEsc});
  s.keys({kEsc, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();

  const std::vector<Line> all = lines();
  ASSERT_EQ(all.size(), 5u);
  struct Want {
    const char* item;
    double qty, price, weight;
    bool taxable;
  };
  const Want want[] = {{"AXLE", 3, 12.00, 1.5, true}, {"SPRING", 1, 3.00, 0.2, false}};
  for (size_t i = 0; i < 2; ++i) {
    const Line& l = all[3 + i];
    SCOPED_TRACE(l.item);
    EXPECT_EQ(l.item, want[i].item);
    EXPECT_EQ(l.log, "1001");
    EXPECT_EQ(l.qty, want[i].qty);
    EXPECT_EQ(l.price, want[i].price);
    EXPECT_DOUBLE_EQ(l.weight, want[i].weight);
    EXPECT_EQ(l.taxable, want[i].taxable);
    EXPECT_EQ(l.invoice.number(), 501);
    EXPECT_EQ(l.customer.number(), 1);
    EXPECT_EQ(l.date.day(), day(2024, 3, 15));
  }
  // 40 + 3 x 12 + 1 x 3; taxes 1.80 + 36 x 0.06; weight 12 + 1.5 + 0.2, each line's
  // unit weight once.
  expect_totals("1001", {79.00, 3.96, 13.7});
}

// 999999 axles at 12.00 come to more than SUBTOTAL holds: the line is refused on row
// 24 with the refusal tones before anything is stored, and the entry goes on.
TEST_F(DetailBrowse, LineTooLargeForTheHeaderTotalsIsRefusedAndNothingStored) {
  s.keys({kF3, kF3, kEnter});
  s.keys("999999");
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(s.row_text(24).find("Line Not Added!  The Log's Totals Cannot Hold That Quantity and Price."), 0u)
        << s.dump();
    const auto& tones = s.tones().recent();
    ASSERT_GE(tones.size(), 2u);
    EXPECT_EQ(tones[tones.size() - 2].frequency, 2323);
    EXPECT_EQ(tones.back().frequency, 4242);
  });
  s.keys(" ");  // ends the message's wait
  // The next item still fits.
  s.at_wait([&] { EXPECT_EQ(s.rt().eval("D->ITEM").text().substr(0, 6), "SPRING") << s.dump(); });
  s.key(kEnter);
  s.key(kEnter);
  s.keys({kEsc, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(s.row_text(1).find("field numeric overflow"), std::string::npos);
  const std::vector<Line> all = lines();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all.back().item.substr(0, 6), "SPRING");
  expect_totals("1001", {43.00, 1.80, 12.2});
}

// F3 adds to what the header holds: one axle more than a subtotal of 9,999,990.00 can
// take is refused, though the lines alone would come to little.
TEST_F(DetailBrowse, LineBeyondTheHeadersPresentTotalIsRefused) {
  make(data::loghead(), {header("1001", 1, 501, 0.06, {9999990.00, 1.80, 12.0})});
  s.keys({kF3, kF3, kEnter, kEnter});
  s.at_wait([&] { EXPECT_EQ(s.row_text(24).find("Line Not Added!"), 0u) << s.dump(); });
  s.keys({kEsc, kEsc, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(lines().size(), 3u);
  expect_totals("1001", {9999990.00, 1.80, 12.0});
}

TEST_F(DetailBrowse, InventoryLinesOnANeighbouringLogGoToThatLog) {
  s.keys({kF3, kDown, kDown, kF3, kEnter});
  s.keys("2");
  s.keys({kEnter, kEsc, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(lines().back().log, "1002");
  expect_totals("1001", {40.00, 1.80, 12.0});
  expect_totals("1002", {38.00, 1.90, 2.0});
}

TEST_F(DetailBrowse, NonInventoryLineTakesTheLogsNumbersAndLeavesTheTotals) {
  s.keys({kF3, kCtrlN});
  s.at_wait([&] {
    EXPECT_EQ(text(1, 22, 35), "[ NON-INVENTORY ADD - DETAIL ITEM ]") << s.dump();
    EXPECT_EQ(text(24, 31, 9), "PgUp/PgDn");
  });
  // The form's fields: LOG, ITEM, DESC, QTY, DESC2, PRICE, COST, WEIGHT.
  s.key(kDown);
  s.keys("GADGET");
  s.keys({kDown, kDown});
  s.keys("4");
  s.keys({kDown, kDown});
  s.keys("12.5");
  s.keys({kDown, kDown});
  s.keys("0.5");
  s.key(kPgDn);
  s.at_wait([&] {
    // Back in the browse on the new line.
    EXPECT_EQ(current_item(), "GADGET");
    EXPECT_EQ(text(8, 13, 10), "     40.00") << s.dump();
  });
  s.keys({kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  const Line l = lines().back();
  EXPECT_EQ(l.item, "GADGET");
  EXPECT_EQ(l.log, "1001");
  EXPECT_EQ(l.customer.number(), 1);
  EXPECT_EQ(l.invoice.number(), 501);
  EXPECT_EQ(l.date.day(), day(2024, 3, 15));
  EXPECT_TRUE(l.taxable);
  expect_totals("1001", {40.00, 1.80, 12.0});
}

// F3 on a log without lines opens the browse at the top of the table (here, on the
// other log's line): the lines added there belong to the log chosen, not to that one.
TEST_F(DetailBrowse, LinesAddedForALogWithoutLinesBelongToThatLog) {
  make(data::logdet(), {line("1002", "BOLT", 2, 7.00, 0.25, true)});
  s.keys({kF3, ' '});             // the detail browse, past the "No Detail Found" notice
  s.keys({kCtrlN, kEsc});         // a non-inventory line, its form left as it is
  s.keys({kF3, kEnter, kEnter});  // an inventory item, one unit
  s.keys({kEsc, kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  const auto all = lines();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].log, "1002");
  EXPECT_EQ(all[1].log, "1001");
  EXPECT_EQ(all[2].log, "1001");
}

}  // namespace
}  // namespace kova::test
