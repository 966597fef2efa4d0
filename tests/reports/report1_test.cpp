// REPORT1 and REPORT2: the dialog on screen, the report printed to a file or the port
// in the order and date range chosen, Esc at any step, and the failure paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "log_tables.h"
#include "reports/report_entries.h"
#include "reports_fixture.h"
#include "services/keys/key_codes.h"

namespace kova::test {
namespace {

// Ctrl-Y is control code 25, Y being the 25th letter. The print-file test sends it to the file
// name entry, which already holds LOGHEAD.TXT.
constexpr int kCtrlY = 25;

// Tests here queue their keys and at_wait checks first; they are played when s.run calls report1,
// so the order of the statements is the order of the dialog. What follows s.run looks at the files
// and the state the report left behind.
class LogReports : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    make_log_tables(s.rt());
    // Session date 03/15/24; one header before, two on the day, one after.
    add_header(s.rt(), "900000001", day(2024, 3, 14), "ZETA FARMS", 10);
    // The two headers of the session date sort one way by number and the other way by name, so a
    // report printed on the wrong index shows at once. Their amounts make 20 + 30.5 = 50.50, a sum
    // that changes if a header of a neighbouring day slips in.
    add_header(s.rt(), "900000002", day(2024, 3, 15), "MIDWAY HARDWARE", 20);
    add_header(s.rt(), "900000003", day(2024, 3, 15), "ACME SUPPLY", 30.5);
    add_header(s.rt(), "900000004", day(2024, 3, 16), "BETA TOOLS", 40);
    // A report that prints must replace this text, and a dialog left with Esc must not touch it,
    // so its presence tells the two apart.
    s.rt().files.memowrit("LOGHEAD.TXT", "AN OLD REPORT");
  }
  // The printed file's lines that hold a log number, in order.
  std::vector<std::string> logs_in(const std::string& text) {
    std::vector<std::string> out;
    // The test's log numbers share these seven digits, and nine characters from the match give the
    // whole number. Text without a match gives an empty list, which the Esc test relies on.
    for (size_t at = text.find("9000000"); at != std::string::npos; at = text.find("9000000", at + 1))
      out.push_back(text.substr(at, 9));
    return out;
  }
};

TEST_F(LogReports, HeaderReportScreenThenTodaysShipmentsInNameOrderToTheFile) {
  // The title entry shows the two trailing blanks, while the printed heading is expected to end
  // right after the name, with the blanks trimmed.
  set_var("D_NAME", Value::chr("ACME DISTRIBUTING  "));
  // Saved before the run, because the comparison at the end needs this area as it was before the
  // dialog drew on it.
  const std::string under = s.rt().screen.save(2, 0, 22, 57);
  s.at_wait([&] {
    EXPECT_EQ(s.text(3, 2, 47), "The Log Header Report derives its data from the") << s.dump();
    EXPECT_EQ(s.text(4, 2, 22), "database: LOGHEAD.DBF.");
    EXPECT_EQ(s.text(6, 2, 16), "Select Index -> ");
    EXPECT_EQ(s.text(6, 18, 10), "Log Number");
    EXPECT_EQ(s.text(10, 18, 7), "Shipper");
    EXPECT_EQ(attr(3, 2), colour_of("YELLOW"));
    EXPECT_EQ(s.text(2, 1, 1), "\xC9");
  });
  s.key(key::kDown);
  s.key(key::kEnter);
  s.at_wait([&] {
    EXPECT_EQ(s.text(6, 18, 14), "Customer Name ") << s.dump();
    EXPECT_EQ(s.text(10, 2, 21), "Start Date:  03/15/24");
    EXPECT_EQ(s.text(10, 26, 22), "Ending Date:  03/15/24");
  });
  // One Enter for each date keeps both at the session date, so the range is that single day.
  s.key(key::kEnter);
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.text(12, 2, 29), "Send Output to Printer? (Y/N)") << s.dump(); });
  s.keys("N");
  s.at_wait([&] { EXPECT_EQ(s.text(14, 2, 29), "Enter File Name:  LOGHEAD.TXT") << s.dump(); });
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.text(16, 2, 40), "Enter Report Title:  ACME DISTRIBUTING  ") << s.dump(); });
  s.key(key::kEnter);
  EXPECT_FALSE(s.run([&] { reports::report1(s.rt()); }));

  const std::string printed = file("LOGHEAD.TXT");
  EXPECT_EQ(printed.find("AN OLD REPORT"), std::string::npos);
  EXPECT_EQ(logs_in(printed), (std::vector<std::string>{"900000003", "900000002"})) << printed;
  EXPECT_NE(printed.find("Page No.     1" + std::string(40, ' ') + "ACME DISTRIBUTING\r\n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("50.50"), std::string::npos);  // the day's subtotals
  // Rows 2 to 22 come back; the Standby line stays on row 24.
  EXPECT_EQ(s.rt().screen.save(2, 0, 22, 57), under);
  EXPECT_EQ(s.text(24, 2, 40), "Standby, While I print this report...   ");
  EXPECT_EQ(attr(24, 2), colour_of("WBLINK"));
  // A table left open in any of these ten work areas would carry over into whatever runs next in
  // the same session.
  for (int n = 1; n <= 10; ++n) EXPECT_FALSE(s.rt().db.used(n)) << n;
  EXPECT_EQ(s.rt().out.printer_name(), "PRN");
  EXPECT_TRUE(s.rt().out.console());
  EXPECT_FALSE(s.rt().out.device_print());
}

TEST_F(LogReports, ADateRangeTypedInAndThePrinterPortInLogOrder) {
  set_var("D_PORT", Value::chr("2"));
  s.key(key::kEnter);      // Log Number
  // The twelve digits fill both dates, 03/14/24 and 03/15/24. Both ends belong to the range:
  // 900000001 of the 14th is now printed, and 900000004 of the 16th stays out.
  s.keys("031424031524");  // a full field is left as with Enter
  // Enter alone answers for the printer, so no file name is asked and the title comes next. D_PORT
  // then decides that the output lands in LPT2.
  s.key(key::kEnter);      // printer
  s.key(key::kEnter);      // title
  EXPECT_FALSE(s.run([&] { reports::report1(s.rt()); }));
  const std::string printed = file("LPT2.PRN");
  EXPECT_EQ(logs_in(printed), (std::vector<std::string>{"900000001", "900000002", "900000003"})) << printed;
  EXPECT_EQ(printed.substr(0, 3), "\r\n\f");
  EXPECT_EQ(printed.back(), '\f');  // the form asks for a form feed after the report
}

// Six keys answer the whole dialog, so no entry takes the Esc that follows and it reaches the
// report itself. The default range holds two headers, so an empty list of logs comes from the
// abort and not from an empty range.
TEST_F(LogReports, EscPressedBeforeTheFirstRecordStillPrintsTheHeaderAndTotals) {
  s.key(key::kEnter);
  s.key(key::kEnter);
  s.key(key::kEnter);
  s.keys("N");
  s.key(key::kEnter);
  s.key(key::kEnter);
  s.key(key::kEsc);  // waiting when the report starts
  EXPECT_FALSE(s.run([&] { reports::report1(s.rt()); }));
  const std::string printed = file("LOGHEAD.TXT");
  EXPECT_TRUE(logs_in(printed).empty()) << printed;
  EXPECT_NE(printed.find("*** Total ***"), std::string::npos);
  EXPECT_FALSE(s.rt().db.used(1));
  EXPECT_EQ(s.rt().out.printer_name(), "PRN");
}

TEST_F(LogReports, EscAtEachStepRestoresTheScreenAndPrintsNothing) {
  // Each row answers the questions before the one it leaves with Esc. The file name is reached
  // through N, but the title through Enter at the printer question, which skips the file name.
  const std::vector<std::vector<int>> steps = {
      {key::kEsc},                                                      // index list
      {key::kEnter, key::kEsc},                                         // dates
      {key::kEnter, key::kEnter, key::kEnter, key::kEsc},               // printer or file
      {key::kEnter, key::kEnter, key::kEnter, 'N', key::kEsc},          // file name
      {key::kEnter, key::kEnter, key::kEnter, key::kEnter, key::kEsc},  // title
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // The five rounds share one session, so the screen is saved afresh each time; row 24 may
    // differ from round to round.
    const std::string before = s.rt().screen.save();
    for (int k : steps[i]) s.key(k);
    EXPECT_FALSE(s.run([&] { reports::report1(s.rt()); }));
    // A whole-screen save cannot be compared with a save of one area, so it is restored into a
    // scratch screen and the same area is cut from that.
    EXPECT_EQ(s.rt().screen.save(2, 0, 22, 57), [&] {
      Screen copy;
      copy.restore(before);
      return copy.save(2, 0, 22, 57);
    }());
    EXPECT_EQ(file("LOGHEAD.TXT"), "AN OLD REPORT");
    // The last round had already chosen the printer, so output sent too early would turn up here.
    EXPECT_EQ(file("LPT1.PRN"), "");
    EXPECT_FALSE(s.rt().db.used(1));
    EXPECT_EQ(s.rt().out.printer_name(), "PRN");
  }
}

TEST_F(LogReports, AMissingTableIsToldOnRow24AndAMissingFormPrintsNothing) {
  s.rt().files.erase("LOGHEAD.FRM");
  for (int k : {key::kEnter, key::kEnter, key::kEnter, int('N'), key::kEnter, key::kEnter}) s.key(k);
  EXPECT_FALSE(s.run([&] { reports::report1(s.rt()); }));
  EXPECT_EQ(file("LOGHEAD.TXT"), "");  // the print file was made, the form was not there
  EXPECT_EQ(s.row_text(24), "  Standby, While I print this report...   Press  Esc  to Abort...");

  // The form is still missing from the first half, yet the message must name the table: the report
  // has to stop there before the form matters.
  s.rt().files.erase("LOGHEAD.DBF");
  for (int k : {key::kEnter, key::kEnter, key::kEnter, int('N'), key::kEnter, key::kEnter}) s.key(k);
  s.at_wait(
      [&] { EXPECT_EQ(s.row_text(24), "Cannot OPEN LOGHEAD.DBF!  Being Used Exclusively or Missing!") << s.dump(); });
  s.key('x');  // ends the 3-second wait
  EXPECT_FALSE(s.run([&] { reports::report1(s.rt()); }));
  // Fatal on purpose of the next line: back() on an empty list is undefined.
  ASSERT_FALSE(s.tones().recent().empty());
  EXPECT_EQ(s.tones().recent().back().frequency, 2323);
  EXPECT_FALSE(s.rt().db.used(1));
  EXPECT_EQ(s.rt().out.printer_name(), "PRN");
}

TEST_F(LogReports, APrintFileThatCannotBeWrittenGoesToThePrinterErrorHandler) {
  // A directory under that name makes opening it for writing fail for any user, which file
  // permissions would not do for root.
  std::filesystem::create_directory(s.dir().file("OUT.TXT"));
  std::vector<std::string> errors;
  // The handler answers instead of ending the run, so the report goes on to its end and the
  // clean-up after a failed print can be checked.
  s.rt().errors.set_handler([&](const RuntimeError& e) {
    errors.push_back(e.description());
    return ErrorOutcome::substitute(Value::logic(false));  // Ignore: the output is dropped
  });
  for (int k : {key::kEnter, key::kEnter, key::kEnter, int('N')}) s.key(k);
  // Typed over LOGHEAD.TXT without this, the seven characters would leave OUT.TXT.TXT in the
  // entry.
  s.key(kCtrlY);
  s.keys("OUT.TXT");
  s.key(key::kEnter);
  s.key(key::kEnter);
  EXPECT_FALSE(s.run([&] { reports::report1(s.rt()); }));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), "printer error");
  EXPECT_FALSE(s.rt().db.used(1));
  EXPECT_EQ(s.rt().out.printer_name(), "PRN");
}

class DetailReports : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    make_log_tables(s.rt());
    // The three lines of the session date go in as WASHER, BOLT, ANCHOR, the reverse of item
    // order, so the report cannot pass by printing them as stored. NUT is dated the 1st and must
    // fall outside the default range.
    add_line(s.rt(), "900000002", "WASHER", day(2024, 3, 15), 10, 0.25);
    add_line(s.rt(), "900000001", "BOLT", day(2024, 3, 15), 3, 1.5);
    add_line(s.rt(), "900000001", "ANCHOR", day(2024, 3, 15), 1, 9.99);
    add_line(s.rt(), "900000001", "NUT", day(2024, 3, 1), 5, 0.1);
  }
  std::vector<std::string> items_in(const std::string& text) {
    std::vector<std::string> out;
    // The item is the word after "PART ", which is five characters long: from "PART BOLT " the cut
    // starts at the B and stops at the next space. If no space follows, the rest of the text is
    // taken.
    for (size_t at = text.find("PART "); at != std::string::npos; at = text.find("PART ", at + 1))
      out.push_back(text.substr(at + 5, text.find(' ', at + 5) - at - 5));
    return out;
  }
};

TEST_F(DetailReports, ScreenOneRowHigherAndTheLinesInItemOrderGroupedByLog) {
  s.at_wait([&] {
    EXPECT_EQ(s.text(5, 2, 8), "INV.DBF.") << s.dump();
    EXPECT_EQ(s.text(7, 2, 15), "Select Index ->");
    EXPECT_EQ(s.text(8, 18, 4), "Item");
  });
  s.key(key::kDown);
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.text(9, 2, 21), "Start Date:  03/15/24") << s.dump(); });
  s.key(key::kEnter);
  s.key(key::kEnter);
  s.at_wait([&] {
    EXPECT_EQ(s.text(11, 2, 29), "Send Output to Printer? (Y/N)") << s.dump();
    EXPECT_TRUE(s.rt().screen.cursor_on());  // it stays on through every entry of this dialog
  });
  s.keys("N");
  s.at_wait([&] { EXPECT_EQ(s.text(13, 2, 28), "Enter File Name:  LOGDET.TXT") << s.dump(); });
  s.key(key::kEnter);
  s.at_wait([&] {
    EXPECT_EQ(s.text(15, 2, 20), "Enter Report Title: ") << s.dump();
    EXPECT_TRUE(s.rt().screen.cursor_on());
  });
  s.key(key::kEnter);
  EXPECT_FALSE(s.run([&] { reports::report2(s.rt()); }));
  const std::string printed = file("LOGDET.TXT");
  EXPECT_EQ(items_in(printed), (std::vector<std::string>{"ANCHOR", "BOLT", "WASHER"})) << printed;
  // The log changes between BOLT and WASHER: subtotals, a blank line, the new heading.
  EXPECT_NE(printed.find("** Log Number 900000001\r\n"), std::string::npos) << printed;
  // The first and the last match differ only if there are at least two subtotals, one for each
  // log.
  EXPECT_NE(printed.find("** Subtotal **"), printed.rfind("** Subtotal **"));
  EXPECT_LT(printed.find("PART BOLT"), printed.find("** Log Number 900000002"));
  EXPECT_FALSE(s.rt().screen.cursor_on());
  EXPECT_FALSE(s.rt().db.used(1));
}

}  // namespace
}  // namespace kova::test
