// The printer-or-file dialog: the bar on the letters of "(Y/N)", the routing of each
// answer, and the print-file names it refuses.
#include "reports/print_dialog.h"

#include "reports_fixture.h"
#include "services/keys/key_codes.h"

namespace kova::test {
namespace {

using PrintDialogTest = ReportsTest;
using key::kCtrlY;

// The question appears at row 12, column 2, and the file name field on row 14, prefilled with
// LOGHEAD.TXT; the checks below rely on these places.
reports::PrintDialog at_row_12() { return {12, 2, -1, "LOGHEAD.TXT", 40, "@S32"}; }

TEST_F(PrintDialogTest, TheBarStartsOnTheYOfTheQuestionAndYesRoutesToThePort) {
  set_var("D_PORT", Value::chr("3"));
  s.at_wait([&] {
    EXPECT_EQ(s.text(12, 2, 52), "Send Output to Printer? (Y/N)       ( No -> To File)") << s.dump();
    // The question starts at column 2 and its "(" is the 25th character, so it stands at column
    // 26, with Y at 27 and N at 29. The bracket gives the colour without the bar.
    const uint8_t plain = attr(12, 26);
    EXPECT_NE(attr(12, 27), plain);  // the bar on the Y of "(Y/N)"
    EXPECT_EQ(attr(12, 29), plain);
    EXPECT_EQ(s.text(12, 27, 1), "Y");
    EXPECT_EQ(s.text(12, 29, 1), "N");
    EXPECT_FALSE(s.rt().screen.cursor_on());
  });
  s.key(key::kEnter);
  reports::PrintChoice c;
  EXPECT_FALSE(s.run([&] { c = reports::print_or_file(s.rt(), at_row_12()); }));
  EXPECT_EQ(c.target, reports::PrintTarget::Printer);
  EXPECT_EQ(s.rt().out.printer_name(), "LPT3");
}

TEST_F(PrintDialogTest, EscAtTheQuestionOrInTheNameAbandonsAndRoutesNothing) {
  // The first round presses Esc at the question itself, the second after N has opened the name
  // field, where a single Esc must abandon the whole dialog.
  for (bool in_name : {false, true}) {
    SCOPED_TRACE(in_name);
    if (in_name) s.keys("N");
    s.key(key::kEsc);
    // Starts as a file choice, so Abandoned can only come from the call.
    reports::PrintChoice c{reports::PrintTarget::File, "x"};
    EXPECT_FALSE(s.run([&] { c = reports::print_or_file(s.rt(), at_row_12()); }));
    EXPECT_EQ(c.target, reports::PrintTarget::Abandoned);
    EXPECT_EQ(s.rt().out.printer_name(), "PRN");
  }
}

TEST_F(PrintDialogTest, NoOffersThePrefilledNameAndAddsPrnToANameWithoutExtension) {
  s.keys("N");
  s.at_wait([&] {
    EXPECT_EQ(s.text(14, 2, 30), "Enter File Name:  LOGHEAD.TXT ") << s.dump();
    EXPECT_TRUE(s.rt().screen.cursor_on());
  });
  s.keys("MONTHLY");
  // MONTHLY overwrites just the LOGHEAD of the prefilled name; Ctrl-Y deletes the .TXT left after
  // the cursor.
  s.key(kCtrlY);
  s.key(key::kEnter);
  reports::PrintChoice c;
  EXPECT_FALSE(s.run([&] { c = reports::print_or_file(s.rt(), at_row_12()); }));
  EXPECT_EQ(c.target, reports::PrintTarget::File);
  // The choice keeps the name as typed, while the file that is routed to gets the added extension.
  EXPECT_EQ(c.file_name, "MONTHLY");
  EXPECT_EQ(s.rt().out.printer_name(), "MONTHLY.PRN");
  s.rt().out.printer_write("lines");
  s.rt().out.set_printer("");
  EXPECT_EQ(file("MONTHLY.PRN"), "lines");
}

TEST_F(PrintDialogTest, ARefusedNameKeepsTheCursorInTheFieldUntilCorrected) {
  s.keys("N");
  s.key(kCtrlY);  // a name wiped out is asked for, not called a program's file
  s.key(key::kEnter);
  s.at_wait([&] {
    // The cursor still on row 14 shows that the dialog did not go on with the refused name.
    EXPECT_EQ(s.cursor_row(), 14) << s.dump();
    EXPECT_EQ(s.row_text(24).substr(0, 30), "Enter a name for the print fil") << s.dump();
  });
  s.keys("LOGHEAD.NTX");
  s.key(key::kEnter);
  s.at_wait([&] {
    EXPECT_EQ(s.cursor_row(), 14) << s.dump();
    EXPECT_NE(s.row_text(24).find("Not a print file"), std::string::npos) << s.dump();
  });
  // After the refusal the new name is typed from the start of the field. It is as long as
  // LOGHEAD.NTX, so it covers the old one completely.
  s.key(key::kHome);
  s.keys("LOGHEAD.TXT");
  s.key(key::kEnter);
  reports::PrintChoice c;
  EXPECT_FALSE(s.run([&] { c = reports::print_or_file(s.rt(), at_row_12()); }));
  EXPECT_EQ(c.file_name, "LOGHEAD.TXT");
  EXPECT_EQ(s.rt().out.printer_name(), "LOGHEAD.TXT");
}

TEST_F(PrintDialogTest, NamesThatMustNotBecomePrintFiles) {
  s.make_table("NOTES.DAT", {{"TEXT", 'C', 10, 0}}, {});
  // The table stays open during the checks, so "notes.dat" names a file in use, written in the
  // other letter case.
  s.use("NOTES.DAT");
  const struct {
    const char* name;
    bool allowed;
  } cases[] = {
      {"REPORT.TXT", true},   {"report.prn", true},   {"MONTHLY", true},      {"SALES.TXT   ", true},
      {"KOVALOG.PRG", false}, {"xlib", false},        {"LOGHEAD.DBF", false}, {"LOGHEADDBF", false},
      {"KOVALOG.CFG", false}, {"loghead.ntx", false}, {"LOGHEAD.FRM", false}, {"KOVALOG.DOC", false},
      {"KOVALOG.MEM", false}, {"notes.dat", false},   {"NOTES.DBT", false},   {"", false},
      {"    ", false},
  };
  for (const auto& c : cases) {
    // Adds the name to any failure message, since all cases share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reports::print_file_allowed(s.rt(), c.name), c.allowed);
  }
}

}  // namespace
}  // namespace kova::test
