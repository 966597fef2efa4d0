// A printer that cannot take output during a report, answered at the question on row
// 0: Ignore, Retry, Break, File and Quit.
#include "errors/print_erro.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "errors_fixture.h"

namespace kova::test {
namespace {

constexpr const char* kQuestion = "Proc LOGRPT line 0  Press <I>gnore, <R>etry, <B>REAK, F<ile>, <Q>uit...";

class PrintErroTest : public ErrorsTest {
 protected:
  // The standard printer spools to LPT1.PRN in the current directory; a directory of
  // that name makes it refuse every write, like a printer off line.
  PrintErroTest() { std::filesystem::create_directory(s.dir().file("LPT1.PRN")); }

  // A report printing three lines with the console off, as the log reports do.
  void report() {
    ProcFrame f(rt(), "LOGRPT");
    Output& out = rt().out;
    out.set_console(false);
    out.set_print(true);
    for (const char* line : {"LINE 1", "LINE 2", "LINE 3"}) out.qout({Value::chr(line)});
    out.set_print(false);
    reached_end = true;
  }
  void question_shown() {
    s.at_wait([this] {
      EXPECT_EQ(s.row_text(0), kQuestion);
      EXPECT_TRUE(rt().out.console());
    });
  }

  bool reached_end = false;
};

TEST_F(PrintErroTest, IgnoreDropsTheStuckOutputAndTheReportGoesOn) {
  rt().screen.say(0, 0, "TOP ROW");
  for (int i = 0; i < 3; ++i) {
    question_shown();
    s.keys(i == 0 ? "xi" : "I");  // other keys are ignored; lower case is taken
  }
  EXPECT_FALSE(s.run([&] { report(); }));
  expect_script_done();
  EXPECT_TRUE(reached_end);
  EXPECT_EQ(s.screen_text(0, 0, 7), "       ");
  EXPECT_FALSE(rt().out.console());  // as the report had it
  EXPECT_FALSE(exists("KOVAERR.TXT"));
}

TEST_F(PrintErroTest, FileWithANameSendsTheRestOfTheReportThere) {
  question_shown();
  s.key('F');
  s.at_wait([&] {
    EXPECT_EQ(s.text(0, 0, 12), "Filename -  ");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 12);
    EXPECT_TRUE(s.terminal().cursor_visible());
  });
  s.keys("rescue.txt\r");
  EXPECT_FALSE(s.run([&] { report(); }));
  expect_script_done();
  EXPECT_TRUE(reached_end);
  rt().out.set_printer("");
  EXPECT_EQ(TempDir::read(s.dir().file("RESCUE.TXT")), "\r\nLINE 1\r\nLINE 2\r\nLINE 3");
  EXPECT_EQ(s.screen_text(0, 0, 12), std::string(12, ' '));
}

TEST_F(PrintErroTest, FileWithoutANameAsksAgain) {
  question_shown();
  s.keys("F\r");
  question_shown();
  s.keys("Fkept\r");
  EXPECT_FALSE(s.run([&] { report(); }));
  expect_script_done();
  rt().out.set_printer("");
  EXPECT_EQ(TempDir::read(s.dir().file("KEPT.PRN")), "\r\nLINE 1\r\nLINE 2\r\nLINE 3");
}

TEST_F(PrintErroTest, RetryTriesTheSameOutputAgain) {
  s.at_wait([&] { std::filesystem::remove(s.dir().file("LPT1.PRN")); });  // back on line
  s.key('R');
  EXPECT_FALSE(s.run([&] { report(); }));
  expect_script_done();
  rt().out.set_printer("");
  EXPECT_EQ(TempDir::read(s.dir().file("LPT1.PRN")), "\r\nLINE 1\r\nLINE 2\r\nLINE 3");
}

TEST_F(PrintErroTest, BreakLeavesTheReportWithOutputOnTheScreen) {
  question_shown();
  s.key('B');
  EXPECT_THROW(s.run([&] { report(); }), Break);
  EXPECT_FALSE(reached_end);
  EXPECT_TRUE(rt().out.console());
  EXPECT_FALSE(rt().out.device_print());
  EXPECT_EQ(rt().out.printer_name(), "PRN");
  EXPECT_EQ(s.screen_text(0, 0, 20), std::string(20, ' '));
  EXPECT_FALSE(exists("KOVAERR.TXT"));
}

TEST_F(PrintErroTest, BreakAfterRedirectingClosesThePrintFile) {
  std::filesystem::create_directory(s.dir().file("BUSY.PRN"));
  question_shown();
  s.keys("Fbusy\r");  // the file chosen fails too
  question_shown();
  s.key('B');
  EXPECT_THROW(s.run([&] { report(); }), Break);
  expect_script_done();
  EXPECT_EQ(rt().out.printer_name(), "PRN");
}

TEST_F(PrintErroTest, QuitEndsTheProgram) {
  rt().screen.set_cursor(false);
  rt().screen.setcolor("B/W");
  question_shown();
  s.key('q');
  try {
    s.run([&] { report(); });
    FAIL() << "the report went on";
  } catch (const Quit& q) {
    EXPECT_EQ(q.code, 0);
  }
  EXPECT_TRUE(rt().screen.cursor_on());
  EXPECT_EQ(rt().screen.setcolor().substr(0, 5), "W+/N,");
  EXPECT_TRUE(rt().out.console());
  EXPECT_EQ(rt().out.printer_name(), "PRN");
}

}  // namespace
}  // namespace kova::test
