// _SETPRNT's routing and SENDCODES' set-up string, read back from the spool files.
#include "reports/setprnt.h"

#include "reports_fixture.h"

namespace kova::test {
namespace {

using SetprntTest = ReportsTest;

// The cases share one session, so each one also has to move the output away from the route before
// it. Only 1 to 3 are ports: "4" is taken as a file name and gets .PRN, as REPORT does, while a
// name with its own extension just loses its trailing blanks.
TEST_F(SetprntTest, PortsTheStandardPrinterAndPrintFiles) {
  const struct {
    const char* arg;
    const char* routed;
  } cases[] = {{"1", "LPT1"},
               {"2", "LPT2"},
               {"3", "LPT3"},
               {"", "PRN"},
               {"   ", "PRN"},
               {"REPORT", "REPORT.PRN"},
               {"LOGHEAD.TXT  ", "LOGHEAD.TXT"},
               {"4", "4.PRN"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(reports::setprnt(s.rt(), c.arg), "");
    EXPECT_EQ(s.rt().out.printer_name(), c.routed);
  }
}

TEST_F(SetprntTest, APrintFileIsCreatedAfresh) {
  s.dir().write("OLD.PRN", "yesterday's report");
  reports::setprnt(s.rt(), "OLD");
  s.rt().out.printer_write("today");
  reports::setprnt(s.rt(), "");
  EXPECT_EQ(file("OLD.PRN"), "today");
}

TEST_F(SetprntTest, SendcodesWritesTheSetupStringAheadOfTheReport) {
  // The literal is split because a hex escape takes in all the hex digits that follow, so the 0
  // would become part of \x1b.
  set_var("XPSTRING", Value::chr("\x1b\x0f\x1b"
                                 "0"));
  reports::setprnt(s.rt(), "2");
  reports::sendcodes(s.rt());
  s.rt().out.printer_write("REPORT");
  reports::setprnt(s.rt(), "");
  EXPECT_EQ(file("LPT2.PRN"),
            "\x1b\x0f\x1b"
            "0REPORT");
  // The screen is the device again and the console echo is back on.
  EXPECT_FALSE(s.rt().out.device_print());
  EXPECT_TRUE(s.rt().out.console());
}

TEST_F(SetprntTest, AnEmptySetupStringSendsNothingAndKeepsThePrinterPosition) {
  // An empty text and a value that is no text at all must both count as no set-up string.
  for (const Value& codes : {Value::chr(""), Value()}) {
    set_var("XPSTRING", codes);
    reports::setprnt(s.rt(), "1");
    s.rt().out.printer_write("ab");
    reports::sendcodes(s.rt());
    EXPECT_EQ(s.rt().out.prow(), 0);
    EXPECT_EQ(s.rt().out.pcol(), 2);
    reports::setprnt(s.rt(), "");
  }
  // Both rounds are kept, so a port's output is added to, unlike a print file, which starts
  // afresh.
  EXPECT_EQ(file("LPT1.PRN"), "abab");
}

}  // namespace
}  // namespace kova::test
