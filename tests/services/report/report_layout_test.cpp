// The report generator's layout rules one at a time: page breaks, the heading's
// place, column text cut into lines, numbers, margins and the print stream's bytes.
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "services/value/date.h"

namespace kova::test {
namespace {

using report::ReportRequest;

// NAME 8 wide, QTY 6 wide and totalled; no title, one-line headings: the page header
// is six lines (page number, date, blank, headings, two blanks).
const std::string kShortForm = items_form(8, "Item");

// Each test starts with three records and the pointer on the first. The quantities 3, 12 and 5 add
// up to the 20 seen in the totals. Tests that need other field types make and open a table of
// their own.
class ReportLayout : public ::testing::Test, public ReportFixture {
 protected:
  void SetUp() override { make_items({item("BOLT", 3, 1.5), item("WASHER", 12, 0.25), item("NUT", 5, 0.1)}); }
};

// With eight lines per page, the six header lines and two records fill page 1. On page 2 the
// header, NUT and the total's caption make eight again, so the total's figures move to page 3: a
// break may fall between the caption and its numbers.
TEST_F(ReportLayout, ALineThatReachesTheLinesPerPageBreaksThePage) {
  EXPECT_EQ(print(kShortForm),
            "\n<FF>\n"
            "Page No.     1\n03/15/24\n\nItem        Qty\n\n\n"
            "BOLT          3\n"
            "WASHER       12\n"
            "<FF>\n"
            "Page No.     2\n03/15/24\n\nItem        Qty\n\n\n"
            "NUT           5\n"
            "*** Total ***\n"
            "<FF>\n"
            "Page No.     3\n03/15/24\n\nItem        Qty\n\n\n"
            "             20\n");
}

TEST_F(ReportLayout, APlainReportHasOnlyTheTitleBlockAndBreaksWithoutHeaders) {
  // Keys may be repeated and the last value wins, even for page settings placed after the columns.
  // With 6 lines per page, the title block takes four (blank, headings, two blanks) and two
  // records complete the page. Page 2 has no header, so NUT and both total lines fit on it.
  std::string source = kShortForm;
  source += "lines per page = 6\nplain = yes\n";
  EXPECT_EQ(print(source),
            "\n<FF>\n"
            "\nItem        Qty\n\n\n"
            "BOLT          3\n"
            "WASHER       12\n"
            "<FF>\n"
            "NUT           5\n"
            "*** Total ***\n"
            "             20\n");
  // A caller can ask for a plain report in the request, and the result must equal that of a form
  // which says so itself.
  ReportRequest plain_by_caller;
  plain_by_caller.plain = true;
  source = kShortForm;
  source += "lines per page = 6\n";
  EXPECT_EQ(print(source, plain_by_caller), print(source + "plain = yes\n"));
}

TEST_F(ReportLayout, TheHeadingIsCentredInWhatThePageNumberLeaves) {
  struct Case {
    int width, left, right;
    Value heading;
    std::string first_lines;
  };
  // This text is 14 characters long, which is why later heading pieces start with 14 blanks: they
  // are centred in the same room as the first piece.
  const std::string pn = "Page No.     1";
  // F is the page width less both margins and 32, and a piece of length n gets (F - n) / 2 + 1
  // blanks. FIRST gets (48 - 5) / 2 + 1 = 22. Trailing blanks are dropped first, so "KOVA  "
  // counts as 4 and gets (32 - 4) / 2 + 1 = 15. The number 42 is ten characters wide: 20 blanks
  // for centring and 8 of its own make 28.
  const Case cases[] = {
      // F = 80 - 32 = 48: (48 - 10) / 2 + 1 = 20 blanks.
      {80, 0, 0, Value::chr("0123456789"), pn + std::string(20, ' ') + "0123456789\n03/15/24\n"},
      // Each further piece on a line of its own, after 14 blanks.
      {80, 0, 0, Value::chr("FIRST;SECOND"),
       pn + std::string(22, ' ') + "FIRST\n" + std::string(36, ' ') + "SECOND\n03/15/24\n"},
      // F = 80 - 10 - 6 - 32 = 32, and the margin in front of the line.
      {80, 10, 6, Value::chr("KOVA  "), std::string(10, ' ') + pn + std::string(15, ' ') + "KOVA\n"},
      // A number as STR shows it, its leading blanks counted.
      {80, 0, 0, Value::num(42), pn + std::string(28, ' ') + "42\n"},
      // F = 1: no room, no heading.
      {33, 0, 0, Value::chr("KOVA"), pn + "\n03/15/24\n"},
  };
  for (const Case& c : cases) {
    ReportRequest req;
    req.heading = c.heading;
    // The appended settings replace those already in kShortForm, so one base form serves all
    // widths and margins.
    const std::string source =
        std::string(kShortForm) + "lines per page = 60\npage width = " + std::to_string(c.width) +
        "\nleft margin = " + std::to_string(c.left) + "\nright margin = " + std::to_string(c.right) + "\n";
    const std::string printed = print(source, req);
    // The 6 is the length of "\n<FF>\n", the page start. Just the top of the page is compared, so
    // it does not matter that an earlier pass has left the record pointer further down the table.
    EXPECT_EQ(printed.substr(0, 6 + c.first_lines.size()), "\n<FF>\n" + c.first_lines) << c.width << " " << c.left;
  }
}

TEST_F(ReportLayout, TitlePiecesAreCentredBetweenTheMargins) {
  const std::string source = std::string(kShortForm) +
                             "lines per page = 60\nleft margin = 4\nright margin = 2\ntitle = SHIPPING LOG;Headers\n";
  // Room 40 - 4 - 2 = 34: (34 - 12) / 2 = 11 and (34 - 7) / 2 = 13 blanks after the margin.
  const std::string printed = print(source);
  // The expected counts include the left margin of 4: 4 + 11 = 15 and 4 + 13 = 17. The date line
  // in front carries the margin too.
  EXPECT_NE(
      printed.find("\n    03/15/24\n" + std::string(15, ' ') + "SHIPPING LOG\n" + std::string(17, ' ') + "Headers\n\n"),
      std::string::npos)
      << printed;
}

TEST_F(ReportLayout, ReportStartsAtTheCurrentRecord) {
  // Skipping BOLT must also keep it out of the total, which is 12 + 5 = 17.
  s.rt().db.current().go_to(2);
  const std::string printed = print(std::string(kShortForm) + "lines per page = 60\n");
  EXPECT_EQ(printed.find("BOLT"), std::string::npos);
  EXPECT_NE(printed.find("WASHER       12\nNUT           5\n*** Total ***\n             17\n"), std::string::npos)
      << printed;
}

TEST_F(ReportLayout, LinesCarryTheMarginAndLineEndsAndOnlyPrinterOutputGetsFormFeeds) {
  const std::string source =
      "page width = 20\nleft margin = 2\neject after = yes\ncolumn\ncontents = LEFT(NAME, 4)\nwidth = 6\n";
  // Compares raw sink text, because plain_lines would hide the very things checked here: CR LF,
  // trailing blanks and form feeds.
  report::StringSink printer(true), console(false);
  const report::Form form = report::parse_form_source(source);
  s.rt().db.current().go_top();
  ReportRequest req;
  req.destination = &printer;
  ASSERT_TRUE(report::print_report(s.rt(), form, req));
  // Blank lines still carry the two-blank margin, and the text is padded to the column's full
  // width of 6. No column is totalled, so no total lines follow.
  const std::string body = "  Page No.     1\r\n  03/15/24\r\n  \r\n  \r\n  \r\n  BOLT  \r\n  WASH  \r\n  NUT   \r\n";
  EXPECT_EQ(printer.text(), "\r\n\f" + body + "\f");
  // The first print used up the records, so the table is rewound before the second.
  s.rt().db.current().go_top();
  req.destination = &console;
  ASSERT_TRUE(report::print_report(s.rt(), form, req));
  EXPECT_EQ(console.text(), "\r\n" + body);
}

TEST_F(ReportLayout, ColumnTextIsCutAtSemicolonsLineEndsAndWords) {
  // The rows cover different cuts at width 8. "RED HEX" fits, but adding BOLTS would not, so the
  // text breaks at the blank. "A;B" breaks at its semicolon, while the memo's "one;two" keeps it.
  // A record takes as many lines as its longest cell, and the shorter cells stay blank there.
  s.make_table("NOTES.DBF", {{"TEXT", 'C', 30, 0}, {"N", 'N', 3, 0}, {"NOTE", 'M', 10, 0}},
               {{Value::chr("RED HEX BOLTS LONG"), Value::num(7, 0), Value::memo("one;two\r\nthree")},
                {Value::chr("A;B"), Value::num(0, 0), Value::memo("alpha beta gamma\r\ndelta")},
                {Value::chr("ABCDEFGHIJK"), Value::num(123, 0), Value::memo("")}});
  s.use("NOTES.DBF");
  s.rt().db.current().go_top();
  const std::string printed = print(
      "left margin = 0\ncolumn\ncontents = TEXT\nwidth = 8\ncolumn\ncontents = N\nwidth = 3\ncolumn\ncontents = "
      "NOTE\nwidth = 8\n");
  const std::string head = "\n<FF>\nPage No.     1\n03/15/24\n\n\n\n";
  EXPECT_EQ(printed, head +
                         // A memo is cut at its line ends only; a number prints on its first line.
                         "RED HEX    7 one;two\n"
                         "BOLTS        three\n"
                         "LONG\n"
                         "A          0 alpha\n"
                         "B            beta\n"
                         "             gamma\n"
                         "             delta\n"
                         // No blank within the width: cut at the width.
                         "ABCDEFGH 123\n"
                         "IJK\n");
}

TEST_F(ReportLayout, NumbersDatesAndLogicalsInTheirColumns) {
  const DayNumber ides = date::from_ymd(2024, 3, 15);
  s.make_table("NUMS.DBF", {{"QTY", 'N', 6, 0}, {"PRICE", 'N', 8, 2}, {"WHEN", 'D', 8, 0}},
               {{Value::num(999999, 0), Value::num(1.25, 2), Value::date(ides)},
                {Value::num(1, 0), Value::num(0.25, 2), Value()}});
  s.use("NUMS.DBF");
  s.rt().db.current().go_top();
  const std::string printed = print(
      "left margin = 0\ncolumn\ncontents = QTY\nwidth = 5\n"
      "column\ncontents = QTY\nwidth = 6\ntotal = yes\n"
      "column\ncontents = PRICE\nwidth = 8\ndecimals = 1\ntotal = yes\n"
      "column\ncontents = WHEN\nwidth = 8\n"
      "column\ncontents = QTY > 5\nwidth = 3\n");
  // Rounding is for display and does not touch the sums: 1.25 and 0.25 print as 1.3 and 0.3, yet
  // the total is 1.5, not 1.6. The quantities add up to 1000000, seven digits in a column of six,
  // so that total turns into asterisks.
  EXPECT_EQ(printed,
            "\n<FF>\nPage No.     1\n03/15/24\n\n\n\n"
            // QTY is six wide as STR shows it, so five columns hold only asterisks.
            "***** 999999      1.3 03/15/24 .T.\n"
            "*****      1      0.3   /  /   .F.\n"
            "*** Total ***\n"
            "      ******      1.5\n");
}

TEST_F(ReportLayout, ThroughTheProgramsStreamsIntoAPrintFile) {
  const report::Form form = report::parse_form_source(kShortForm);
  const std::string bytes = report::write_frm(form);
  ASSERT_TRUE(s.rt().files.memowrit("SHORT.FRM", bytes));
  s.rt().out.set_console(false);
  s.rt().out.set_printer("OUT.TXT");
  ReportRequest req;
  // The name is given in lower case and without an extension, and must still find SHORT.FRM.
  req.form_name = "short";
  req.to_print = true;
  ASSERT_TRUE(report::report_form(s.rt(), req));
  s.rt().out.set_printer("");
  const std::string file = s.rt().files.memoread("OUT.TXT");
  // report_form has moved the record pointer, so the comparison print needs the first record
  // again.
  s.rt().db.current().go_top();
  EXPECT_EQ(plain_lines(file), print(kShortForm));
  // With the console switched off, the report must leave the screen blank.
  EXPECT_EQ(s.screen_text(0, 0, 8), std::string(8, ' '));
}

// TO PRINT with the console on: the console stream (here its alternate file) gets the
// report without the form feeds the printer gets.
TEST_F(ReportLayout, WithTheConsoleOnOnlyThePrinterGetsTheFormFeeds) {
  ASSERT_TRUE(s.rt().files.memowrit("SHORT.FRM", report::write_frm(report::parse_form_source(kShortForm))));
  s.rt().out.set_alternate_file("ALT.TXT");
  s.rt().out.set_alternate(true);
  s.rt().out.set_printer("OUT.TXT");
  ReportRequest req;
  req.form_name = "SHORT";
  req.to_print = true;
  ASSERT_TRUE(report::report_form(s.rt(), req));
  s.rt().out.set_printer("");
  s.rt().out.set_alternate(false);
  s.rt().out.set_alternate_file("");
  report::StringSink printer(true), console(false);
  // Prints the same request again into two sinks to get the expected bytes, one acting as a
  // printer and one not. The table is rewound for each, since every run consumes the records.
  for (report::StringSink* sink : {&printer, &console}) {
    s.rt().db.current().go_top();
    req.destination = sink;
    ASSERT_TRUE(report::report_form(s.rt(), req));
  }
  // Without a form feed in the printer's text, the comparisons below could not tell the two
  // streams apart.
  ASSERT_NE(printer.text().find('\f'), std::string::npos);
  EXPECT_EQ(s.rt().files.memoread("OUT.TXT"), printer.text());
  EXPECT_EQ(s.rt().files.memoread("ALT.TXT"), console.text());
}

}  // namespace
}  // namespace kova::test
