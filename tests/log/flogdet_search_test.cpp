// Searches in the detail browse, the notices of F3 when a header has no lines, and
// where the header browse stands when the detail browse ends.
#include "flogdet_fixture.h"

namespace kova::test {
namespace {

TEST_F(DetailBrowse, F9OnlyBeepsForTheDetailTableHasFourIndexes) {
  s.keys({kF3, kDown, kF9});
  s.at_wait([&] {
    EXPECT_EQ(s.tones().recent().back().frequency, 4333);
    EXPECT_EQ(s.rt().db.area(shiplog::kLogDetArea).index_order(), 1);
    EXPECT_EQ(current_item(), "NUT");
    // No search box was opened over the browse.
    EXPECT_NE(text(16, 62, 7), "KELDWIN");
  });
  s.keys({kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
}

TEST_F(DetailBrowse, SearchesMoveTheBrowseAndThePanelFollows) {
  // F6 searches the item index, which then orders the browse.
  s.keys({kF3, kF6});
  s.at_wait([&] { EXPECT_EQ(text(15, 12, 12), "Enter ITEM: ") << s.dump(); });
  s.keys("BO");
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(current_item(), "BOLT");
    EXPECT_EQ(s.rt().db.area(shiplog::kLogDetArea).index_order(), 2);
    // The header panel shows the line's own log.
    EXPECT_EQ(text(2, 8, 4), "1002") << s.dump();
  });
  // A typed character searches the order in use, starting with that character.
  s.keys("N");
  s.at_wait([&] { EXPECT_EQ(text(15, 12, 14), "Enter ITEM:  N") << s.dump(); });
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(current_item(), "NUT");
    EXPECT_EQ(text(2, 8, 4), "1001");
  });
  s.keys({kEsc, kEsc});
  ASSERT_TRUE(run_log()) << s.dump();
}

TEST_F(DetailBrowse, HeaderBrowseComesBackOnTheHeaderOfTheLastLine) {
  s.keys({kF3, kDown, kDown, kEsc});
  s.at_wait([&] {
    EXPECT_EQ(s.rt().db.selected(), shiplog::kLogHeadArea);
    EXPECT_EQ(text(11, 24, 31), " SHIPPING LOG - HEADER RECORDS ") << s.dump();
    EXPECT_EQ(text(2, 8, 4), "1002");
    EXPECT_EQ(s.rt().db.area(shiplog::kLogDetArea).relation_count(), 0u);
    EXPECT_EQ(s.rt().db.area(shiplog::kLogHeadArea).relation_count(), 1u);
  });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
}

TEST_F(DetailBrowse, HeadersWithoutLinesOrLogNumberAreToldAndTheBrowseOpensAtTheTop) {
  struct Case {
    const char* log;
    const char* message;
  };
  const Case cases[] = {
      {"1003", "No Detail Found For This Shipping Log Number: 1003!"},
      {"", "Need something in the LOG field!  It ties the Header Record with the Detail."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    make(data::loghead(), {header(c.log, 1, 503, 0.06, {})});
    s.key(kF3);
    s.at_wait([&] {
      EXPECT_EQ(text(24, 0, static_cast<int>(std::string(c.message).size())), c.message) << s.dump();
      EXPECT_EQ(attr(24, 0), colour_of("RBLINK"));
    });
    // Any key ends the notice.
    s.keys(" ");
    s.at_wait([&] {
      EXPECT_EQ(current_item(), "WIDGET");
      EXPECT_EQ(text(11, 28, 23), " SHIPPING LOG - DETAIL ") << s.dump();
    });
    s.keys({kEsc, kEsc});
    ASSERT_TRUE(run_log()) << s.dump();
  }
}

}  // namespace
}  // namespace kova::test
