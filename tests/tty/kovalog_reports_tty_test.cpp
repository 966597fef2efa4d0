// The reports in a real terminal on a fresh first run: a log added for today is
// printed with the header report to LOGHEAD.TXT, found in the viewer by its number,
// and a ship-to label goes to the port's spool file as six lines. Skipped where tmux
// is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kovalog_fixture.h"
#include "pane_fixture.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

std::vector<std::string> spool_lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      line.erase(line.find_last_not_of(' ') + 1);
      out.push_back(line);
      line.clear();
      ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

TEST(KovalogReportsTty, TodaysLogPrintedViewedAndFoundThenALabelOnThePort) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  ProgramPane p("reports", "clerk");
  p.start(dir, KOVA_LOG_PROGRAM);

  // A first run stuffs the configuration choice, which asks for the name first when
  // nobody is signed in; signed in, the configuration's menu opens, and Esc leaves it
  // for the main menu. When the truck ate the choice, the main menu already waits.
  const Settled start = start_settles(p, true);
  ASSERT_NE(start, Settled::Neither) << p.pane();
  if (start == Settled::SignIn) {
    p.send("CLERK Enter");
    ASSERT_NO_FATAL_FAILURE(leave_first_configuration(p));
  }
  ASSERT_TRUE(main_menu_standing(p)) << p.pane();

  // A new log for the sample customer, dated today, with no lines.
  p.send("1");
  ASSERT_TRUE(within(kScreenWait, [&] {
    const std::string pane = p.pane();
    return pane.find("Enter Your Name:") != std::string::npos ||
           pane.find(" SHIPPING LOG - HEADER RECORDS ") != std::string::npos;
  })) << p.pane();
  if (p.pane().find("Enter Your Name:") != std::string::npos) p.send("CLERK Enter");
  ASSERT_TRUE(p.shows(" SHIPPING LOG - HEADER RECORDS ")) << p.pane();
  p.send("C-n");
  ASSERT_TRUE(p.shows("[ SELECT CUSTOMER/CLIENT ]")) << p.pane();
  p.send("Enter");
  ASSERT_TRUE(p.shows("[ FULL SCREEN EDIT ]")) << p.pane();
  p.send("NPage");
  ASSERT_TRUE(p.shows("[ ADD INVENTORY ITEMS ]")) << p.pane();
  p.send("Escape");
  ASSERT_TRUE(p.shows("Log: 123456790")) << p.pane();
  p.send("Escape");
  ASSERT_TRUE(main_menu_standing(p)) << p.pane();

  // REPORTS, Shipping Log Header Reports: log order, today, to LOGHEAD.TXT.
  p.send("2");
  ASSERT_TRUE(p.shows("KOVA SHIPPING LOG REPORTS")) << p.pane();
  p.send("Down Enter");
  ASSERT_TRUE(p.shows("Select Index ->")) << p.pane();
  p.send("Enter");
  ASSERT_TRUE(p.shows("Start Date:")) << p.pane();
  p.send("Enter Enter");
  ASSERT_TRUE(p.shows("Send Output to Printer? (Y/N)")) << p.pane();
  p.send("N");
  ASSERT_TRUE(p.shows("Enter File Name:")) << p.pane();
  p.send("Enter");
  ASSERT_TRUE(p.shows("Enter Report Title:")) << p.pane();
  p.send("Enter");
  ASSERT_TRUE(within(kScreenWait, [&] {
    return std::filesystem::exists(dir.file("LOGHEAD.TXT")) &&
           p.pane().find("Enter Report Title:") == std::string::npos;
  })) << p.pane();
  const std::string report = test::TempDir::read(dir.file("LOGHEAD.TXT"));
  EXPECT_NE(report.find("123456790"), std::string::npos) << report;

  // View Reports On Screen: the file by name, then Alt-F for the new log's number.
  p.send("Down Down Down Enter");
  ASSERT_TRUE(p.shows("Enter Report File Name to View On Screen:")) << p.pane();
  p.send("LOGHEAD.TXT Enter");
  ASSERT_TRUE(p.shows(" KOVA Report Viewer     Report: LOGHEAD.TXT")) << p.pane();
  p.send("M-f");
  ASSERT_TRUE(p.shows("Enter Search String:")) << p.pane();
  p.send("123456790 Enter");
  ASSERT_TRUE(within(kScreenWait, [&] { return p.row(1).find("123456790") != std::string::npos; })) << p.pane();
  p.send("Escape");
  ASSERT_TRUE(p.shows("KOVA SHIPPING LOG REPORTS")) << p.pane();

  // Customer Address Labels: Enter prints the label of the first log.
  p.send("Up Up Enter");
  ASSERT_TRUE(p.shows("Select Customer ->")) << p.pane();
  p.send("Enter");
  ASSERT_TRUE(within(kScreenWait, [&] {
    return std::filesystem::exists(dir.file("LPT1.PRN")) && !test::TempDir::read(dir.file("LPT1.PRN")).empty();
  }));
  p.send("Escape");
  ASSERT_TRUE(p.shows("KOVA SHIPPING LOG REPORTS")) << p.pane();
  p.send("Escape");
  ASSERT_TRUE(main_menu_standing(p)) << p.pane();
  p.send("5");
  ASSERT_TRUE(p.shows("QUIT? (Y/N)")) << p.pane();
  p.send("Y");
  EXPECT_EQ(p.exit_code(), 0) << p.pane();

  const std::vector<std::string> label = spool_lines(test::TempDir::read(dir.file("LPT1.PRN")));
  EXPECT_EQ(label, (std::vector<std::string>{"", "   ACME CONSIGNEE CO.", "   100 Harbor Road", "   Dock 4",
                                             "   ANYCITY, XX", "   99999-9999"}));
}

}  // namespace
}  // namespace kova
