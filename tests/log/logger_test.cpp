#include "log/logger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors/handlers.h"
#include "log/fopendb.h"
#include "log_fixture.h"
#include "services/forms/dbedit.h"
#include "services/keys/key_codes.h"
#include "services/value/error.h"

namespace kova::test {
using namespace kova::key;
namespace {

class Logger : public LogTest {
 protected:
  void expect_all_closed() {
    for (int n = 1; n <= 6; ++n) EXPECT_FALSE(s.rt().db.used(n)) << "area " << n;
  }
};

TEST_F(Logger, HeaderBrowseRunsUnderThePanelAndEscClosesEveryTable) {
  make_all();
  s.at_wait([&] {
    EXPECT_EQ(text(11, 24, 31), " SHIPPING LOG - HEADER RECORDS ");
    // Headings on row 12, the rule of half and full blocks under them, and the column
    // separator after the 12 columns of LOG.
    EXPECT_EQ(text(12, 1, 12), "LOG         ");
    EXPECT_EQ(text(12, 16, 8), "CUSTOMER");
    EXPECT_EQ(text(13, 1, 15), std::string(12, '\xDF') + "\xDF\xDB\xDF");
    EXPECT_EQ(text(14, 1, 15), "1001         \xDB ");
    EXPECT_EQ(text(15, 1, 15), "1002         \xDB ");
    EXPECT_EQ(text(16, 1, 4), "1003");
    // The panel shows the first header by log number and its customer by relation.
    EXPECT_EQ(text(2, 8, 4), "1001");
    EXPECT_EQ(text(3, 9, 10), "Acme Tools");
    EXPECT_EQ(row(24).substr(58), "2/3");
    EXPECT_EQ(s.rt().db.selected(), 2);
  });
  s.key(kDown);
  s.at_wait([&] {
    EXPECT_EQ(text(2, 8, 4), "1002");
    EXPECT_EQ(text(3, 9, 30), "Bolt Supply                   ");
    EXPECT_EQ(text(6, 46, 30), "Vancouverington, WA 98660-1234");
    EXPECT_EQ(row(24).substr(58), "1/3");
  });
  s.key(kEsc);
  // Taken by name, as the main menu's entry takes it.
  const std::function<void(Runtime&)> entry = shiplog::logger;
  EXPECT_FALSE(s.run([&] { entry(s.rt()); })) << s.dump();
  EXPECT_TRUE(s.script().exhausted());
  expect_all_closed();
}

TEST_F(Logger, EmptyHeaderTableStillOpensTheBrowse) {
  make_all();
  make(data::loghead(), {});
  bool waited = false;
  s.at_wait([&] {
    waited = true;
    EXPECT_EQ(text(12, 1, 3), "LOG");
    EXPECT_EQ(row(24).substr(58), "<NONE>");
    EXPECT_EQ(attr(7, 69), colour_of("WBLINK"));
  });
  s.key(kEsc);
  EXPECT_FALSE(s.run([&] { shiplog::logger(s.rt()); }));
  EXPECT_TRUE(waited);
  expect_all_closed();
}

TEST_F(Logger, MissingPointOfSaleShippersShowTheMessageAndTheBrowseStillOpens) {
  make_all();
  set_var("D_POSLOC", Value::chr("NOPOS\\"));
  // The message reaches the terminal; a missing optional table is not waited on.
  bool shown = false;
  s.terminal().on_frame(
      [&] { shown = shown || s.row_text(24) == "Cannot OPEN SHIPPERS.DBF!  Being Used Exclusively! or Missing!"; });
  bool waited = false;
  s.at_wait([&] {
    waited = true;
    EXPECT_FALSE(s.rt().db.used(5));
    EXPECT_TRUE(s.rt().db.used(6));
  });
  s.key(kEsc);
  EXPECT_FALSE(s.run([&] { shiplog::logger(s.rt()); }));
  EXPECT_TRUE(waited);
  EXPECT_TRUE(shown);
  // The frame cleared row 24 after the message; the tone marks the refusal.
  ASSERT_GE(s.tones().total(), 1);
  EXPECT_EQ(s.tones().recent().front().frequency, 2323);
  expect_all_closed();
}

TEST_F(Logger, LogThatCannotOpenReturnsAtOnceAndHoldsNoTable) {
  make_all();
  remove_file("SHIPPERS.DBF");
  s.key(kEsc);  // cuts the message's moment short and stays unread: no browse runs
  EXPECT_FALSE(s.run([&] { shiplog::logger(s.rt()); }));
  EXPECT_EQ(s.rt().keys.nextkey(), kEsc);
  EXPECT_EQ(row(24), "Cannot OPEN SHIPPERS.DBF!  Being Used Exclusively or Missing!");
  EXPECT_NE(text(11, 24, 31), " SHIPPING LOG - HEADER RECORDS ");
  expect_all_closed();
}

// The seam for the full key handler: it is called with the browse's modes while area
// 2 is current and the customer follows the header; its 0 ends the log.
TEST_F(Logger, GivenKeyHandlerDrivesTheBrowse) {
  make_all();
  std::vector<int> modes;
  std::vector<std::string> customers;
  s.key(kDown);
  s.key('x');
  s.at_wait([] {});
  EXPECT_FALSE(s.run([&] {
    shiplog::logger_with(s.rt(), [&](Runtime& rt, int mode, int) {
      modes.push_back(mode);
      EXPECT_EQ(rt.db.selected(), 2);
      customers.push_back(rt.eval("A->NAME").text().substr(0, 4));
      return mode == dbedit_mode::kException && rt.keys.lastkey() == 'x' ? dbedit_result::kQuit
                                                                         : dbedit_result::kContinue;
    });
  }));
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back(), dbedit_mode::kException);
  EXPECT_EQ(customers.front(), "Acme");
  EXPECT_EQ(customers.back(), "Bolt");
  expect_all_closed();
}

TEST_F(Logger, IdleHandlerRepaintsInIdleModesAndEndsOnlyOnEsc) {
  make_all();
  ASSERT_TRUE(shiplog::fopendb(s.rt()));
  s.rt().db.select(2);
  s.rt().screen.say(2, 8, "stale       ");
  s.rt().screen.set_cursor(true);
  EXPECT_EQ(shiplog::log_idle_keys(s.rt(), dbedit_mode::kIdle, 1), dbedit_result::kContinue);
  EXPECT_EQ(text(2, 8, 12), "1001        ");
  EXPECT_EQ(row(24).substr(58), "2/3");
  EXPECT_FALSE(s.rt().screen.cursor_on());
  for (int mode : {dbedit_mode::kTop, dbedit_mode::kBottom, dbedit_mode::kEmpty}) {
    s.rt().screen.say(2, 8, "stale       ");
    EXPECT_EQ(shiplog::log_idle_keys(s.rt(), mode, 1), dbedit_result::kContinue) << mode;
    EXPECT_EQ(text(2, 8, 4), "1001") << mode;
  }
  s.rt().keys.set_lastkey('a');
  EXPECT_EQ(shiplog::log_idle_keys(s.rt(), dbedit_mode::kException, 1), dbedit_result::kContinue);
  s.rt().keys.set_lastkey(kEsc);
  EXPECT_EQ(shiplog::log_idle_keys(s.rt(), dbedit_mode::kException, 1), dbedit_result::kQuit);
}

// With the program's handlers installed, a broken index inside FOPENDB is shown and
// logged under that procedure's name (so the open-file advice follows) and breaks out
// of the log.
TEST_F(Logger, IndexErrorWhileOpeningIsLoggedUnderFopendbAndBreaksOut) {
  make_all();
  remove_file("LOGNAME.NTX");
  errors::install_error_handlers(s.rt());
  EXPECT_THROW(s.run([&] { shiplog::logger(s.rt()); }), Break);
  const std::string log = TempDir::read(s.dir().file("KOVAERR.TXT"));
  EXPECT_NE(log.find("** Error: Proc FOPENDB line 0, open error"), std::string::npos) << log;
  EXPECT_NE(log.find("open error LOGNAME.NTX ("), std::string::npos) << log;
}

}  // namespace
}  // namespace kova::test
