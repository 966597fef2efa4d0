// Dates: day numbers, CTOD with the 1950-2049 window, DTOC, DTOS and the stored form.
#include "services/value/date.h"

#include <gtest/gtest.h>

#include <string>

namespace kova::date {
namespace {

// Checks the conversions between day numbers, calendar parts and texts. ctod reads typed dates and
// from_dtos the stored eight digits; dtoc and dtos write them back. Input that is no real date
// becomes kEmptyDate instead of an error, and the empty date in turn gives blanks, zeros or empty
// names. The tests use from_ymd as the yardstick, and its own day numbers are checked against
// fixed values.
TEST(Date, CtodCustomaryResults) {
  struct Case {
    const char* text;
    int y, m, d;  // 0,0,0: the empty date
  };
  const Case cases[] = {
      {"03/15/93", 1993, 3, 15},
      {"3/5/93", 1993, 3, 5},
      {"03/15/1993", 1993, 3, 15},
      {"03/15/24", 2024, 3, 15},
      {"12/01/26", 2026, 12, 1},
      {"12/31/49", 2049, 12, 31},
      {"01/01/50", 1950, 1, 1},
      {"01/01/00", 2000, 1, 1},
      {"02/29/24", 2024, 2, 29},
      {"02/29/00", 2000, 2, 29},
      {"03/15/93  ", 1993, 3, 15},
      {" 3/ 5/93", 1993, 3, 5},
      {"", 0, 0, 0},
      {"  /  /  ", 0, 0, 0},
      {"02/30/93", 0, 0, 0},
      {"13/01/93", 0, 0, 0},
      {"00/10/93", 0, 0, 0},
      {"02/29/93", 0, 0, 0},
      {"02/29/1900", 0, 0, 0},
      {"03/  /93", 0, 0, 0},
      {"03/15", 0, 0, 0},
      {"03/15/19934", 0, 0, 0},
      {"03/15/93x", 0, 0, 0},
      {"ab/cd/ef", 0, 0, 0},
      {"03/15/0000", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const DayNumber d = ctod(c.text);
    if (c.y == 0) {
      EXPECT_EQ(d, kEmptyDate) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(d, from_ymd(c.y, c.m, c.d)) << '"' << c.text << '"';
      EXPECT_NE(d, kEmptyDate);
    }
  }
}

// Known day numbers fix the starting point, and the round trips then show that from_ymd and to_ymd
// undo each other.
TEST(Date, DayNumbersAreJulian) {
  EXPECT_EQ(from_ymd(2000, 1, 1), 2451545);
  EXPECT_EQ(from_ymd(1, 1, 1), 1721426);
  EXPECT_EQ(from_ymd(9999, 12, 31), 5373484);
  EXPECT_EQ(from_ymd(1993, 3, 15) - from_ymd(1993, 3, 1), 14);
  // 2024 is a leap year, so 29 February lies between the two dates.
  EXPECT_EQ(from_ymd(2024, 3, 1) - from_ymd(2024, 2, 28), 2);
  // Every day of four centuries goes there and back.
  for (DayNumber d = from_ymd(1900, 1, 1); d <= from_ymd(2300, 12, 31); ++d) {
    const Ymd x = to_ymd(d);
    ASSERT_EQ(from_ymd(x.year, x.month, x.day), d);
  }
  // The first and last supported days, and the first day of the Gregorian calendar.
  for (DayNumber d : {from_ymd(1, 1, 1), from_ymd(9999, 12, 31), from_ymd(1582, 10, 15)}) {
    const Ymd x = to_ymd(d);
    EXPECT_EQ(from_ymd(x.year, x.month, x.day), d);
  }
  EXPECT_EQ(to_ymd(from_ymd(1, 1, 1) - 1).year, 0);  // outside years 1 to 9999: empty
  EXPECT_EQ(to_ymd(from_ymd(9999, 12, 31) + 1).year, 0);
  EXPECT_EQ(from_ymd(10000, 1, 1), kEmptyDate);
  EXPECT_EQ(to_ymd(kEmptyDate).year, 0);
  // Negative and far too large numbers must also give year 0, not a made-up date.
  EXPECT_EQ(to_ymd(-5).year, 0);
  EXPECT_EQ(to_ymd(99999999).year, 0);
}

TEST(Date, Texts) {
  const DayNumber d24 = from_ymd(2024, 3, 15);
  EXPECT_EQ(dtoc(d24), "03/15/24");
  EXPECT_EQ(dtoc(from_ymd(1993, 3, 15)), "03/15/93");
  EXPECT_EQ(dtoc(from_ymd(2005, 1, 2)), "01/02/05");
  // The empty date keeps the eight columns of a real one, so its width on screen does not change.
  EXPECT_EQ(dtoc(kEmptyDate), "  /  /  ");
  EXPECT_EQ(dtos(d24), "20240315");
  // The year is padded to four digits, which keeps the text order of dtos equal to the date order.
  EXPECT_EQ(dtos(from_ymd(987, 6, 5)), "09870605");
  EXPECT_EQ(dtos(kEmptyDate), "        ");
  // The round trip holds because 24 is read back as 2024; a date outside 1950 to 2049 would lose
  // its century.
  EXPECT_EQ(ctod(dtoc(d24)), d24);
}

TEST(Date, StoredForm) {
  EXPECT_EQ(from_dtos("20240315"), from_ymd(2024, 3, 15));
  // Blanks, zeros, NUL bytes, a missing digit, a blank among the digits, month 13, 30 February and
  // bytes of 0xFF are all read as the empty date.
  for (std::string junk : {std::string(8, ' '), std::string("00000000"), std::string(8, '\0'), std::string("2024031"),
                           std::string("2024 315"), std::string("20241315"), std::string("20240230"),
                           std::string("\xff\xff\xff\xff\xff\xff\xff\xff"), std::string()})
    EXPECT_EQ(from_dtos(junk), kEmptyDate) << junk;
}

TEST(Date, Parts) {
  const DayNumber d = from_ymd(2024, 3, 15);
  EXPECT_EQ(day(d), 15);
  EXPECT_EQ(month(d), 3);
  EXPECT_EQ(year(d), 2024);
  // Days of the week count from Sunday as 1, so Friday is 6; 0 is left for the empty date.
  EXPECT_EQ(dow(d), 6);  // a Friday
  EXPECT_EQ(cdow(d), "Friday");
  EXPECT_EQ(cmonth(d), "March");
  EXPECT_EQ(dow(from_ymd(2024, 3, 17)), 1);  // Sunday
  EXPECT_EQ(cdow(from_ymd(2024, 3, 16)), "Saturday");
  // The calendar of the main screen: 1 March 2024 a Friday, 1 March 1924 a Saturday.
  EXPECT_EQ(cdow(ctod("03/01/24")), "Friday");
  EXPECT_EQ(cdow(from_ymd(1924, 3, 1)), "Saturday");
  EXPECT_EQ(cmonth(from_ymd(2024, 12, 1)), "December");
  // The empty date has no parts, so numbers come back as 0 and names as empty texts.
  EXPECT_EQ(day(kEmptyDate), 0);
  EXPECT_EQ(month(kEmptyDate), 0);
  EXPECT_EQ(year(kEmptyDate), 0);
  EXPECT_EQ(dow(kEmptyDate), 0);
  EXPECT_EQ(cmonth(kEmptyDate), "");
  EXPECT_EQ(cdow(kEmptyDate), "");
}

}  // namespace
}  // namespace kova::date
