#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flog_fixture.h"

namespace kova::test {
namespace {

// Log 1001 at 6% tax: a taxable line of 3 x 10.00 (unit weight 1.5), a line of
// 2 x 5.00 (weight 2), and a line of 1 x 7.00 (weight 4) deleted on its own earlier,
// so the header holds the live lines' 40.00, 1.80 and 8.5. Log 1002 has one line,
// and one line belongs to no log.
class DeleteRecall : public FlogTest {
 protected:
  void SetUp() override {
    FlogTest::SetUp();
    make_all();
    make(data::loghead(), {{{"LOG", Value::chr("1001")},
                            {"CUSTOMER", Value::num(1)},
                            {"TAXRATE", Value::num(0.06, 5)},
                            {"SUBTOTAL", Value::num(40, 2)},
                            {"TAXES", Value::num(1.8, 2)},
                            {"WEIGHT", Value::num(8.5, 3)}},
                           {{"LOG", Value::chr("1002")}, {"CUSTOMER", Value::num(2)}}});
    make(data::logdet(), {line("1001", 3, 10, 1.5, true), line("1002", 1, 99, 1, true), line("1001", 2, 5, 2, false),
                          line("1001", 1, 7, 4, true), line("", 1, 1, 1, false)});
    s.use("LOGDET.DBF", "C");
    s.rt().db.current().go_to(4);
    ASSERT_TRUE(s.rt().db.current().lock());
    s.rt().db.current().delete_record();
    s.rt().db.current().unlock();
    s.rt().db.close_current();
  }
  static Fields line(const char* log, double qty, double price, double weight, bool taxable) {
    return {{"LOG", Value::chr(log)},
            {"QTY", Value::num(qty)},
            {"PRICE", Value::num(price, 2)},
            {"WEIGHT", Value::num(weight, 3)},
            {"TAXABLE", Value::logic(taxable)}};
  }
  std::string deleted_lines() {
    std::string flags;
    for (uint32_t r = 1; r <= 5; ++r) flags += stored("LOGDET.DBF", r, "LOG").deleted ? '*' : '.';
    return flags;
  }
  std::string totals() { return text_in("LOGHEAD.DBF", 1, "STR(SUBTOTAL,8,2)+STR(TAXES,6,2)+STR(WEIGHT,8,3)"); }
};

TEST_F(DeleteRecall, CtrlUDeletesTheLogWithItsLinesAndAgainRecallsThemWithTheirSums) {
  s.key(kCtrlU);
  s.at_wait([&] { EXPECT_EQ(text(24, 28, 9), "<DELETED>") << s.dump(); });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_TRUE(stored("LOGHEAD.DBF", 1, "LOG").deleted);
  EXPECT_FALSE(stored("LOGHEAD.DBF", 2, "LOG").deleted);
  EXPECT_EQ(deleted_lines(), "*.**.");
  EXPECT_EQ(totals(), "   40.00  1.80   8.500");

  s.key(kCtrlU);
  s.at_wait([&] { EXPECT_EQ(text(24, 28, 9), std::string(9, ' ')) << s.dump(); });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_FALSE(stored("LOGHEAD.DBF", 1, "LOG").deleted);
  // Every line came back, the one deleted alone before too, and the header holds the
  // sums of them all once: 47.00, 1.80 + 0.42, 4.5 + 4 + 4.
  EXPECT_EQ(deleted_lines(), ".....");
  EXPECT_EQ(totals(), "   47.00  2.22  12.500");
}

TEST_F(DeleteRecall, CtrlUOnTheEmptyTablesPhantomRecordChangesNothing) {
  make(data::loghead(), {});
  s.key(kCtrlU);
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  // Not even the line without a log number, whose blank LOG the phantom record shares.
  EXPECT_EQ(deleted_lines(), "...*.");
  EXPECT_EQ(count_of("LOGHEAD.DBF"), 0u);
}

// Lines grown while the log was deleted may sum past what its totals can hold: the
// recall is refused and leaves the log, its lines and its totals as they were.
TEST_F(DeleteRecall, RecallWhoseLineSumsOverflowTheTotalsIsRefused) {
  make(data::logdet(), {line("1001", 2000, 5000, 1, false)});
  s.keys({kCtrlU, kCtrlU});
  s.at_wait(
      [&] { EXPECT_EQ(row(24), "Log Not Recalled!  Its Totals Cannot Hold The Sums Of Its Lines.") << s.dump(); });
  s.keys({kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(s.row_text(1).find("field numeric overflow"), std::string::npos) << s.dump();
  EXPECT_TRUE(stored("LOGHEAD.DBF", 1, "LOG").deleted);
  EXPECT_TRUE(stored("LOGDET.DBF", 1, "LOG").deleted);
  EXPECT_EQ(totals(), "   40.00  1.80   8.500");
}

}  // namespace
}  // namespace kova::test
