#include "log/finder.h"

#include <gtest/gtest.h>

#include "dbchose_fixture.h"
#include "services/value/date.h"

namespace kova::test {
namespace {

class Finder : public CustomerTable {
 protected:
  void SetUp() override {
    CustomerTable::SetUp();
    make_sample_customers();
  }
  // FINDER(3) as a browse calls it after the key `fkey`.
  int search_with(int fkey) {
    s.rt().keys.set_lastkey(fkey);
    int result = -1;
    EXPECT_FALSE(s.run([&] { result = shiplog::finder(s.rt(), 3); })) << s.dump();
    return result;
  }
};

// Each index searched by its F key: the order changes and the pointer lands on the
// first key that begins with the value typed.
TEST_F(Finder, EachIndexFindsTheFirstMatchingKey) {
  struct Case {
    int fkey;
    const char* typed;
    const char* prompt;
    int order;
    double customer;
  };
  const Case cases[] = {
      {kF5, "3", "Enter CUSTOMER: ", 1, 3},
      {kF6, "Sm", "Enter NAME: ", 2, 2},
      {kF6, "S", "Enter NAME: ", 2, 2},
      {kF7, "4321", "Enter right 4 digits Phone: ", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    area().set_order(1);
    area().go_top();
    s.keys(c.typed);
    s.at_wait([&] {
      EXPECT_EQ(s.text(15, 12, static_cast<int>(std::string(c.prompt).size())), c.prompt) << s.dump();
      EXPECT_EQ(s.text(16, 62, 7), "KELDWIN");
    });
    s.key(kEnter);
    EXPECT_EQ(search_with(c.fkey), 2);
    EXPECT_EQ(area().index_order(), c.order);
    EXPECT_FALSE(area().eof());
    EXPECT_EQ(number("CUSTOMER"), c.customer);
  }
}

TEST_F(Finder, PhoneSearchTakesTheFirstInPhoneDigitOrder) {
  // Customers 3 and 10 both end in 4321; the phone index puts record 3 first.
  s.keys("4321");
  s.key(kEnter);
  search_with(kF7);
  EXPECT_EQ(number("CUSTOMER"), 3);
  area().skip(1);
  EXPECT_EQ(number("CUSTOMER"), 10);
}

TEST_F(Finder, NumberNotFoundShowsItInTheKeyWidthAndGoesBack) {
  area().go_to(2);
  for (const char* typed : {"99", ""}) {
    SCOPED_TRACE(typed);
    s.keys(typed);
    s.key(kEnter);
    const std::string shown = std::string(typed).empty() ? "     0" : "    99";
    s.at_wait([&] {
      EXPECT_EQ(s.text(15, 12, 25), "SORRY, " + shown + " NOT FOUND! ") << s.dump();
      EXPECT_EQ(s.tones().recent().back().frequency, 3223);
    });
    EXPECT_EQ(search_with(kF5), 2);
    EXPECT_EQ(area().recno(), 2u);
    EXPECT_EQ(area().index_order(), 1);
  }
  // The box is gone again afterwards.
  EXPECT_EQ(s.screen_text(15, 12, 6), "      ");
}

TEST_F(Finder, TextNotFoundRestoresTheRecord) {
  area().go_to(4);
  s.keys("Zed");
  s.key(kEnter);
  s.at_wait([&] { EXPECT_EQ(s.text(15, 12, 22), "SORRY, Zed NOT FOUND! ") << s.dump(); });
  search_with(kF6);
  EXPECT_EQ(area().recno(), 4u);
  EXPECT_EQ(area().index_order(), 2);
}

TEST_F(Finder, EscOnAnEmptyTextLandsOnTheFirstRecordOfTheOrder) {
  area().go_to(2);
  s.key(kEsc);
  search_with(kF6);
  EXPECT_EQ(field("NAME"), "Able Supply         ");
}

TEST_F(Finder, LogicalKeyIsRefusedAndMissingIndexOnlyBeeps) {
  area().go_to(2);
  s.at_wait([&] { EXPECT_EQ(s.text(15, 12, 50), "SORRY, BUT I CAN'T FIND A LOGICAL OR MEMO FIELD...") << s.dump(); });
  EXPECT_EQ(search_with(kF8), 2);
  EXPECT_EQ(area().recno(), 2u);

  const std::string before = s.rt().screen.save();
  EXPECT_EQ(search_with(kF9), 1);
  EXPECT_EQ(s.tones().recent().back().frequency, 4333);
  EXPECT_EQ(s.rt().screen.save(), before);
  EXPECT_EQ(area().index_order(), 4);
}

TEST_F(Finder, FinderxStartsWithTheTypedKeyInTheCurrentOrder) {
  area().set_order(2);
  area().go_top();
  s.rt().keys.set_lastkey('S');
  s.at_wait([&] { EXPECT_EQ(s.text(15, 25, 1), "S") << s.dump(); });
  s.key(kEnter);
  int result = -1;
  EXPECT_FALSE(s.run([&] { result = shiplog::finderx(s.rt()); }));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(area().index_order(), 2);
  EXPECT_EQ(field("NAME"), "Smith & Co          ");
}

// A quick typist's search typed in one go: the key that started it is handed back in
// front of the rest, which stays, so the whole value is searched.
TEST_F(Finder, FinderxKeepsTheKeysTypedAfterTheFirst) {
  area().set_order(2);
  area().go_top();
  s.burst("St\r");
  ASSERT_EQ(s.rt().keys.inkey(0), 'S');  // as the browse read it
  int result = -1;
  EXPECT_FALSE(s.run([&] { result = shiplog::finderx(s.rt()); })) << s.dump();
  EXPECT_EQ(result, 2);
  EXPECT_EQ(field("NAME"), "Stone Works         ");
}

TEST_F(Finder, FinderxWithoutAControllingIndexBeeps) {
  area().set_order(0);
  s.rt().keys.set_lastkey('S');
  EXPECT_EQ(shiplog::finderx(s.rt()), 1);
  EXPECT_EQ(s.rt().keys.waiting_in_type_ahead(), 0u);
}

}  // namespace
}  // namespace kova::test

namespace kova::test {
namespace {

// A date key starts on today's date and has no picture; Enter seeks it.
TEST(FinderDate, DateKeyStartsOnToday) {
  Session s;
  set_colour_variables(s.rt());
  s.make_table("DATES.DBF", {{"WHEN", 'D', 8, 0}},
               {{Value::date(date::from_ymd(2024, 3, 1))}, {Value::date(date::from_ymd(2024, 3, 15))}});
  s.use("DATES.DBF");
  s.rt().db.current().index_on("WHEN", s.dir().file("DATES.NTX"), false);
  s.rt().db.current().go_top();
  s.at_wait([&] { EXPECT_EQ(s.text(15, 12, 21), "Enter WHEN:  03/15/24") << s.dump(); });
  s.key(13);
  s.rt().keys.set_lastkey(-4);
  int result = -1;
  EXPECT_FALSE(s.run([&] { result = shiplog::finder(s.rt(), 3); }));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(s.rt().db.current().recno(), 2u);
}

}  // namespace
}  // namespace kova::test
