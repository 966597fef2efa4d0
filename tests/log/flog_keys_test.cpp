/*
 * Plays scripted keys into the shipping log's header browse and checks the screen, the selected
 * work area, the index order and the stored records. Each test builds its tables, queues keys and
 * at_wait checks in the order they are to happen, and only then runs the log, which works through
 * that queue. The script has to end with the Esc that closes the browse, because run_log reports
 * failure when the keys run out first. Record contents are read back after the log has returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flog_fixture.h"
#include "log/flogdet.h"

namespace kova::test {
namespace {

class FlogKeys : public FlogTest {};

TEST_F(FlogKeys, FunctionKeysSearchTheirIndexAndLeaveItInControl) {
  struct Case {
    int key;
    const char* typed;
    const char* log;
    int order;
  };
  const Case cases[] = {
      {kF5, "1003", "1003", 1}, {kF6, "Bolt", "1002", 2}, {kF7, "502", "1002", 3},
      {kF8, "9", "1003", 4},    {kF9, "ZZ", "1002", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Fresh tables on each pass keep one search from starting where the last one ended.
    make_all();
    std::vector<Fields> headers = sample_headers();
    // Record 1 is log 1002; this SHIPPER gives the F9 case a value that ZZ finds there.
    headers[0]["SHIPPER"] = Value::chr("ZZ TRUCKS");
    make(data::loghead(), headers);
    s.key(c.key);
    s.at_wait([&] { EXPECT_EQ(text(15, 12, 6), "Enter ") << s.dump(); });
    s.keys(c.typed);
    s.key(kEnter);
    s.at_wait([&] {
      EXPECT_EQ(text(2, 8, 4), c.log) << s.dump();
      EXPECT_EQ(s.rt().db.area(2).index_order(), c.order);
      EXPECT_EQ(s.rt().db.selected(), 2);
    });
    s.key(kEsc);
    ASSERT_TRUE(run_log()) << s.dump();
  }
}

TEST_F(FlogKeys, TypingStartsASearchInTheCurrentOrderButNotInAnEmptyTable) {
  make_all();
  // The key that opens the search is also its first character: 1 followed by 003 searches for
  // 1003.
  s.key('1');
  s.at_wait([&] { EXPECT_EQ(text(15, 12, 17), "Enter LOG:  1    ") << s.dump(); });
  s.keys("003");
  s.key(kEnter);
  s.at_wait([&] { EXPECT_EQ(text(2, 8, 4), "1003") << s.dump(); });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();

  make(data::loghead(), {});
  s.key('1');
  s.at_wait([&] {
    EXPECT_EQ(row(15).find("Enter"), std::string::npos) << s.dump();
    EXPECT_EQ(row(24).substr(58), "<NONE>");
  });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
}

TEST_F(FlogKeys, F2AndEnterEditTheHeaderOnTheFullScreenForm) {
  make_all();
  s.key(kF2);
  s.at_wait([&] {
    EXPECT_EQ(row(1).find("[ FULL SCREEN EDIT ]"), 30u) << s.dump();
    EXPECT_EQ(text(24, 0, 42), "Esc (Exit/Abort)   PgUp/PgDn (Save & Exit)");
    EXPECT_EQ(attr(24, 19), colour_of("INVERSE"));
    EXPECT_EQ(text(2, 5, 12), "LOG:        ");
  });
  s.key(kEsc);
  s.at_wait([&] { EXPECT_EQ(text(11, 24, 31), " SHIPPING LOG - HEADER RECORDS ") << s.dump(); });
  s.key(kEnter);
  // Two Downs go from LOG to INVOICE.
  s.key(kDown);
  s.key(kDown);
  s.keys("777");
  s.key(kPgDn);
  s.at_wait([&] { EXPECT_EQ(text(2, 30, 6), "   777") << s.dump(); });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  // Record 2 holds log 1001, the top one by log number.
  EXPECT_EQ(number_in("LOGHEAD.DBF", 2, "INVOICE"), 777);
  // The edit went to the record under the pointer, not to the first one in the file.
  EXPECT_EQ(number_in("LOGHEAD.DBF", 1, "INVOICE"), 502);
}

TEST_F(FlogKeys, F3OnAHeaderWithoutLinesSaysSoAndOpensTheDetailAtTheFirstLine) {
  make_all();
  s.key(kDown);
  s.key(kDown);
  s.key(kF3);
  s.at_wait([&] {
    EXPECT_EQ(row(24), "No Detail Found For This Shipping Log Number: 1003!") << s.dump();
    EXPECT_EQ(attr(24, 0), colour_of("RBLINK"));
  });
  s.key(' ');
  s.at_wait([&] {
    EXPECT_EQ(text(11, 28, 23), " SHIPPING LOG - DETAIL ") << s.dump();
    EXPECT_EQ(text(10, 9, 6), "WIDGET");
  });
  s.key(kEsc);
  s.at_wait([&] {
    // Back on the header of the line the detail browse ended on.
    EXPECT_EQ(text(2, 8, 4), "1001") << s.dump();
    EXPECT_EQ(text(11, 24, 31), " SHIPPING LOG - HEADER RECORDS ");
    EXPECT_EQ(s.rt().db.selected(), 2);
  });
  s.key(kEsc);
  // Runs logger itself because run_log passes the fixture's empty details, with which F3 would
  // open no detail browse.
  EXPECT_FALSE(s.run([&] { shiplog::logger(s.rt()); })) << s.dump();
  EXPECT_TRUE(s.script().exhausted());
}

TEST_F(FlogKeys, EscEndsTheBrowseAndOtherKeysDoNothing) {
  make_all();
  s.key(kF3);  // with no detail browse given, F3 only repaints
  s.key(-9);   // F10: no action
  s.at_wait([&] {
    EXPECT_EQ(text(2, 8, 4), "1001") << s.dump();
    EXPECT_EQ(s.rt().db.area(2).index_order(), 1);
  });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  // An F3 or F10 that closed the browse would have left keys in the script.
  EXPECT_TRUE(s.script().exhausted());
  EXPECT_EQ(count_of("LOGHEAD.DBF"), 3u);
}

}  // namespace
}  // namespace kova::test
