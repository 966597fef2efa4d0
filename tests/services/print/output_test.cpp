// The output streams: exact printer bytes in spool and print files, placement of
// @ ... SAY on the paper, the console side, the alternate file and TYPE.
#include "services/print/output.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "print_fixture.h"

namespace kova::test {
namespace {

class OutputTest : public PrintFixture, public ::testing::Test {};

TEST_F(OutputTest, QuestionMarksReachTheStandardPrinterSpoolAsCrLfLines) {
  out.set_console(false);
  out.set_print(true);
  out.qout({C("HELLO"), Value::num(42), Value::logic(true)});
  out.qqout({C("!"), C("?")});
  EXPECT_EQ(out.prow(), 1);
  EXPECT_EQ(out.pcol(), 23);
  out.qout({});
  out.eject();
  EXPECT_EQ(out.prow(), 0);
  EXPECT_EQ(out.pcol(), 0);
  out.set_printer("");
  // The standard printer is LPT1, whose default is a spool file in the directory.
  EXPECT_EQ(file("LPT1.PRN"), "\r\nHELLO         42 .T.! ?\r\n\f");
  // With SET PRINT off nothing more reaches the printer.
  out.set_print(false);
  out.qout({C("SCREEN ONLY")});
  out.set_printer("");
  EXPECT_EQ(file("LPT1.PRN"), "\r\nHELLO         42 .T.! ?\r\n\f");
}

TEST_F(OutputTest, PortNamesAndSpoolFilesThatKeepEarlierJobs) {
  out.set_console(false);
  out.set_print(true);
  out.set_printer(" lpt2: ");
  EXPECT_EQ(out.printer_name(), "LPT2");
  out.qqout({C("FIRST")});
  out.set_printer("LPT2");
  out.qqout({C("SECOND")});
  out.set_printer("prn");
  EXPECT_EQ(out.printer_name(), "PRN");
  out.qqout({C("STANDARD")});
  out.set_printer("");
  EXPECT_EQ(file("LPT2.PRN"), "FIRSTSECOND");
  EXPECT_EQ(file("LPT1.PRN"), "STANDARD");
  EXPECT_FALSE(std::filesystem::exists(dir.file("LPT3.PRN")));
}

TEST_F(OutputTest, PortSettingNamesAHostFile) {
  env["KOVA_LPT3"] = dir.file("office-printer.out");
  env["KOVA_PRN"] = "relative.out";
  out.set_print(true);
  out.set_printer("LPT3");
  out.qqout({C("TO LPT3")});
  out.set_printer("");
  out.qqout({C("TO PRN")});
  out.set_printer("LPT1");
  EXPECT_EQ(file("office-printer.out"), "TO LPT3");
  EXPECT_EQ(file("relative.out"), "TO PRN");
  EXPECT_FALSE(std::filesystem::exists(dir.file("LPT1.PRN")));
}

TEST_F(OutputTest, PrintFilesAreCreatedAfreshWithPrnForAMissingExtension) {
  dir.write("REPORT.PRN", "old contents of an earlier run");
  dir.write("LOG.TXT", "old");
  out.set_printer("report");
  EXPECT_EQ(out.printer_name(), "report.PRN");
  // Emptied the moment it is named, before anything is printed.
  EXPECT_EQ(file("REPORT.PRN"), "");
  out.set_device_print(true);
  out.say(0, 3, C("TITLE"));
  out.set_printer("LOG.TXT");
  out.say(0, 0, C("LOG"));
  out.set_printer("");
  EXPECT_EQ(file("REPORT.PRN"), "   TITLE");
  EXPECT_EQ(file("LOG.TXT"), "LOG");
}

TEST_F(OutputTest, SayOnThePrinterMovesDownRightAndEjectsForARowAbove) {
  out.set_printer("PLACE.TXT");
  out.set_device_print(true);
  struct Step {
    int row, col;
    const char* text;
    const char* bytes;  // what the statement adds to the file
    int prow, pcol;
  };
  const Step steps[] = {
      {2, 5, "AB", "\r\n\r\n     AB", 2, 7},
      {2, 10, "C", "   C", 2, 11},
      {2, 11, "D", "D", 2, 12},
      {2, 3, "E", "\r   E", 2, 4},  // left on the same row: back to the margin
      {4, 0, "F", "\r\n\r\nF", 4, 1},
      {1, 2, "G", "\f\r\n  G", 1, 3},  // a row above: a new page
      {0, 0, "H", "\fH", 0, 1},
      {-3, -1, "I", "\rI", 0, 1},  // no place before the top left corner
  };
  std::string expected;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    out.say(s.row, s.col, C(s.text));
    expected += s.bytes;
    EXPECT_EQ(out.prow(), s.prow);
    EXPECT_EQ(out.pcol(), s.pcol);
  }
  out.set_printer("");
  EXPECT_EQ(file("PLACE.TXT"), expected);
}

// The position follows a whole block of printer bytes as it would one byte at a
// time, from a starting point set with SETPRC.
TEST_F(OutputTest, PrinterPositionFollowsEveryControlByteInABlock) {
  struct Case {
    const char* bytes;
    int prow, pcol;  // from row 3, column 5
  };
  const Case cases[] = {
      {"", 3, 5},
      {"ABC", 3, 8},
      {"AB\r\nCD\r\nE", 5, 1},
      {"AB\nCD", 4, 9},      // a line feed alone keeps the column
      {"A\fB\r\nCD", 1, 2},  // only what follows the last form feed counts
      {"A\r\n\f", 0, 0},
      {"\b\b", 3, 3},
      {"\r\bX\b\bYZ", 3, 2},  // a backspace never goes left of the first column
      {"AB\r\nC\bD\nE\b\b\bF", 5, 1},
  };
  out.set_printer("POS.TXT");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    out.setprc(3, 5);
    out.printer_write(c.bytes);
    EXPECT_EQ(out.prow(), c.prow);
    EXPECT_EQ(out.pcol(), c.pcol);
  }
  out.set_printer("");
}

TEST_F(OutputTest, SayFormatsValuesAndSetprcMovesTheStartingPoint) {
  out.set_printer("FORMS.TXT");
  out.set_device_print(true);
  out.setprc(5, 4);
  out.say(6, 4, Value::num(3.5, 10, 2), "999.99");
  out.say(6, 12, Value::logic(false));
  out.say(7, 0, C("abc"), "@!");
  out.eject();
  out.set_printer("");
  EXPECT_EQ(file("FORMS.TXT"), "\r\n      3.50  F\r\nABC\f");
  // The screen still gets @ SAY while the device is the screen.
  out.set_device_print(false);
  out.say(3, 2, C("ON SCREEN"));
  EXPECT_EQ(screen.text(3, 2, 9), "ON SCREEN");
}

TEST_F(OutputTest, NewPrinterRoutingStartsANewPage) {
  out.set_printer("ONE.TXT");
  out.set_device_print(true);
  out.say(10, 0, C("X"));
  out.set_printer("TWO.TXT");
  EXPECT_EQ(out.prow(), 0);
  out.say(1, 0, C("Y"));
  out.set_printer("");
  EXPECT_EQ(file("TWO.TXT"), "\r\nY");
}

TEST_F(OutputTest, ConsoleShowsQuestionMarksOnlyWhenOn) {
  out.qout({C("FIRST"), Value::num(7)});
  out.qqout({C("+")});
  EXPECT_EQ(screen.line(1).substr(0, 17), "FIRST          7+");
  out.set_console(false);
  out.qout({C("HIDDEN")});
  EXPECT_EQ(screen.line(2).substr(0, 6), "      ");
  EXPECT_FALSE(std::filesystem::exists(dir.file("LPT1.PRN")));
}

TEST_F(OutputTest, AlternateFileCopiesQuestionMarksWhileOn) {
  out.set_alternate_file("session");
  EXPECT_EQ(out.alternate_name(), "session.TXT");
  out.qout({C("BEFORE ON")});
  out.set_alternate(true);
  out.set_console(false);  // the copy does not depend on the console
  out.qout({C("ONE")});
  out.qqout({Value::num(2)});
  out.set_alternate(false);
  out.qout({C("AFTER OFF")});
  out.set_alternate_file("");
  EXPECT_EQ(file("SESSION.TXT"), "\r\nONE         2");

  // ADDITIVE keeps what is there; without it the file starts empty.
  out.set_alternate_file("SESSION.TXT", true);
  out.set_alternate(true);
  out.qqout({C("+MORE")});
  out.set_alternate_file("");
  EXPECT_EQ(file("SESSION.TXT"), "\r\nONE         2+MORE");
  out.set_alternate_file("SESSION.TXT");
  out.set_alternate_file("");
  EXPECT_EQ(file("SESSION.TXT"), "");
}

TEST_F(OutputTest, AlternateFileThatCannotBeMadeIsAnOpenError) {
  try {
    out.set_alternate_file("NODIR\\LOG.TXT");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_EQ(e.subject(), "NODIR\\LOG.TXT");
    EXPECT_EQ(e.os_error(), ENOENT);
  }
  out.set_alternate(true);
  out.qout({C("still fine")});  // no alternate file: nothing to copy to
}

TEST_F(OutputTest, AlternateFileThatCannotTakeMoreIsAnOpenErrorNotSilence) {
  std::filesystem::create_symlink("/dev/full", dir.file("FULL.TXT"));
  out.set_alternate_file("FULL");
  out.set_alternate(true);
  try {
    out.qout({C("NO ROOM")});
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_EQ(e.subject(), "FULL.TXT");
    EXPECT_EQ(e.os_error(), ENOSPC);
  }
}

TEST_F(OutputTest, TypeCopiesAFileUpToCtrlZToConsoleAndPrinter) {
  std::string body;
  for (int i = 0; i < 60; ++i) body += "line " + std::to_string(i) + " of a text longer than one piece\r\n";
  ASSERT_GT(body.size(), 1024u);
  dir.write("notes.txt", body + "\x1a" + "after the end mark");
  out.set_printer("TYPED.TXT");
  out.type_file("NOTES.TXT", true);
  out.set_printer("");
  EXPECT_EQ(file("TYPED.TXT"), body);
  // The console scrolled through the lines; the last one is just above the cursor.
  EXPECT_EQ(screen.line(screen.row() - 1).substr(0, 40), "line 59 of a text longer than one piece ");

  // Without TO PRINT the printer gets nothing.
  dir.write("SHORT.TXT", "short");
  out.set_printer("UNTOUCHED.TXT");
  out.type_file("short.txt", false);
  out.set_printer("");
  EXPECT_EQ(file("UNTOUCHED.TXT"), "");
}

TEST_F(OutputTest, TypeOfAMissingFileIsAnOpenError) {
  try {
    out.type_file("MISSING.TXT", false);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_EQ(e.subject(), "MISSING.TXT");
    EXPECT_TRUE(e.in_statement());
  }
  std::filesystem::create_directory(dir.file("ADIR"));
  EXPECT_THROW(out.type_file("ADIR", false), RuntimeError);
}

}  // namespace
}  // namespace kova::test
