// HEADSCRN: the main screen's frames, texts and colours, and the month calendar for
// months of six and of four week rows with today in YELLOW.
#include <gtest/gtest.h>

#include <string>

#include "shell/colorset.h"
#include "shell/headscrn.h"
#include "shell/settings.h"
#include "shell_fixture.h"
#include "support/session/session.h"

namespace kova::shell {
namespace {

using test::attr_of_var;

struct MainScreen {
  test::Session s;
  Runtime& rt = s.rt();
  explicit MainScreen(LocalTime today) : s(today) {
    public_vars(rt);
    rt.vars.set("D_INTEN", Value::logic(true));
    colorset(rt, false);
    headscrn(rt);
  }
  std::string at(int row, int col, int len) { return rt.screen.text(row, col, len); }
  uint8_t attr(int row, int col) { return rt.screen.cell(row, col).attr; }
  uint8_t ch(int row, int col) { return rt.screen.cell(row, col).ch; }
};

TEST(Headscrn, PanelsFramesAndTextsInTheirColours) {
  MainScreen m({2024, 3, 15, 9, 0, 0, 0});
  const std::string sep = "\xC7" + std::string(18, '\xC4') + "\xB6";
  for (int row : {4, 6, 8, 10}) EXPECT_EQ(m.at(row, 1, 20), sep) << row;
  EXPECT_EQ(m.ch(2, 1), 0xC9);  // double frame of the menu panel
  EXPECT_EQ(m.ch(2, 20), 0xBB);
  EXPECT_EQ(m.ch(3, 20), 0xBA);
  EXPECT_EQ(m.attr(4, 1), attr_of_var(m.rt, "BLUE"));
  EXPECT_EQ(m.at(12, 1, 20), "\xDB" + std::string(18, '\xDC') + "\xDB");
  EXPECT_EQ(m.at(14, 1, 20), std::string(20, '\xDF'));
  EXPECT_EQ(m.at(13, 1, 20), "\xDB  SELECT  OPTION  \xDB");
  EXPECT_EQ(m.attr(13, 4), attr_of_var(m.rt, "RED"));
  EXPECT_EQ(m.attr(13, 1), attr_of_var(m.rt, "BLUE"));

  EXPECT_EQ(m.ch(9, 24), 0xC9);  // the counts panel
  EXPECT_EQ(m.ch(13, 52), 0xBC);
  EXPECT_EQ(m.at(10, 25, 27), " Record Counts             ");
  EXPECT_EQ(m.attr(10, 25), attr_of_var(m.rt, "INVERSE2"));
  EXPECT_EQ(m.at(11, 25, 15), "   Log Headers:");
  EXPECT_EQ(m.at(12, 25, 15), "    Log Detail:");
  EXPECT_EQ(m.attr(11, 25), attr_of_var(m.rt, "MAGENTA"));
  EXPECT_EQ(m.at(10, 53, 18), "      Shipping Log");  // the counts frame at column 52 crosses the padding
  EXPECT_EQ(m.ch(10, 52), 0xBA);
  EXPECT_EQ(m.at(12, 53, 22), " Interface to KOVA POS");
  EXPECT_EQ(m.attr(10, 60), test::attr_of("BR/N"));

  // The block letters sit where they belong, in WHITE and MAGENTA.
  EXPECT_NE(m.at(3, 24, 32), std::string(32, ' '));
  EXPECT_EQ(m.attr(5, 26), attr_of_var(m.rt, "WHITE"));
  EXPECT_NE(m.at(16, 6, 65), std::string(65, ' '));
  EXPECT_EQ(m.attr(18, 8), attr_of_var(m.rt, "MAGENTA"));
  EXPECT_EQ(m.at(15, 0, 80), std::string(80, ' '));
  EXPECT_EQ(m.at(21, 0, 80), std::string(80, ' '));

  // The calendar frame, heading and separator; WHITE left set.
  EXPECT_EQ(m.ch(0, 58), 0xDA);
  EXPECT_EQ(m.ch(9, 79), 0xD9);
  EXPECT_EQ(m.attr(0, 58), attr_of_var(m.rt, "INVERSE1"));
  EXPECT_EQ(m.at(1, 59, 20), "S  M  T  W  T  F  S ");
  EXPECT_EQ(m.attr(1, 59), attr_of_var(m.rt, "INVERSE"));
  EXPECT_EQ(m.at(2, 58, 22), "\xC3" + std::string(20, '\xC4') + "\xB4");
  EXPECT_EQ(m.rt.screen.attr(ColorSlot::Standard), attr_of_var(m.rt, "WHITE"));
}

TEST(Headscrn, AMonthStartingOnSaturdayWithThirtyOneDaysUsesSixRows) {
  MainScreen m({2025, 3, 15, 9, 0, 0, 0});  // 1 March 2025 is a Saturday
  EXPECT_EQ(m.at(0, 63, 12), "[March 2025]");
  EXPECT_EQ(m.at(3, 59, 20), "                   1");
  EXPECT_EQ(m.at(4, 59, 20), " 2  3  4  5  6  7  8");
  EXPECT_EQ(m.at(5, 59, 20), " 9 10 11 12 13 14 15");
  EXPECT_EQ(m.at(8, 59, 20), "30 31               ");
  // Today (Saturday the 15th) in YELLOW, the other days in INVERSE.
  EXPECT_EQ(m.attr(5, 77), attr_of_var(m.rt, "YELLOW"));
  EXPECT_EQ(m.attr(5, 74), attr_of_var(m.rt, "INVERSE"));
  EXPECT_EQ(m.attr(8, 62), attr_of_var(m.rt, "INVERSE"));
  EXPECT_NE(attr_of_var(m.rt, "YELLOW"), attr_of_var(m.rt, "INVERSE"));
}

TEST(Headscrn, FebruaryOfACommonYearStartingOnSundayUsesFourRows) {
  MainScreen m({2026, 2, 1, 9, 0, 0, 0});
  EXPECT_EQ(m.at(0, 62, 15), "[February 2026]");  // 3.5 spare columns round up to 4
  EXPECT_EQ(m.at(3, 59, 20), " 1  2  3  4  5  6  7");
  EXPECT_EQ(m.at(6, 59, 20), "22 23 24 25 26 27 28");
  EXPECT_EQ(m.at(7, 59, 20), std::string(20, ' '));
  EXPECT_EQ(m.at(8, 59, 20), std::string(20, ' '));
  EXPECT_EQ(m.attr(3, 59), attr_of_var(m.rt, "YELLOW"));
  EXPECT_EQ(m.attr(3, 62), attr_of_var(m.rt, "INVERSE"));
}

TEST(Headscrn, LeapDayAndTitleColumns) {
  MainScreen m({2024, 2, 29, 9, 0, 0, 0});  // 1 February 2024 is a Thursday
  EXPECT_EQ(m.at(7, 59, 20), "25 26 27 28 29      ");
  EXPECT_EQ(m.attr(7, 71), attr_of_var(m.rt, "YELLOW"));
  EXPECT_EQ(calendar_title_col("[May 2024]"), 64);
  EXPECT_EQ(calendar_title_col("[January 2024]"), 62);
  EXPECT_EQ(calendar_title_col("[September 2024]"), 61);
}

}  // namespace
}  // namespace kova::shell
