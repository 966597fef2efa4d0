// SHOW_ERR as the operator sees it: the windows, their colours and waits, the error
// file's growth and emptying, the advice chosen by the text, and CONFIG.SYS.
#include "errors/show_err.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "errors_fixture.h"

namespace kova::test {
namespace {

using ShowErrTest = ErrorsTest;

// The text is exactly 36 characters long, which is the width the checks below read from the
// screen, so a change here means changing those widths too.
constexpr const char* kPressAnyKey = "Press any key to continue... <BREAK>";

TEST_F(ShowErrTest, ErrorWindowThenEverythingPutBack) {
  Screen& sc = rt().screen;
  sc.setcolor("B/W,W/B");
  sc.say(3, 0, "UNDER THE WINDOW");
  sc.say(13, 0, "BELOW THE WINDOW");
  // The cursor, console and printer flags are set to the opposite of what the error window needs,
  // so the checks below show that it switches each of them itself.
  sc.set_cursor(false);
  rt().out.set_console(false);
  rt().out.set_device_print(true);
  // Read back rather than repeated as a literal, because the screen may return a colour in its
  // normal form, as it does with BR+ further down.
  const std::string colour = sc.setcolor();

  // The checks run while show_err waits, since the window is gone once it returns. Waits and keys
  // form a script played in order, so it must be queued before the call.
  s.at_wait([&] {
    EXPECT_EQ(s.text(1, 15, 48), "[ *** An unrecoverable error has occurred! *** ]");
    EXPECT_EQ(s.colour(1, 15), "R+/N");
    EXPECT_EQ(s.text(2, 3, 30), "When reporting errors, be sure");
    EXPECT_EQ(s.text(1, 1, 1), "\xC9");  // double-line corners of 1,1 to 7,78
    EXPECT_EQ(s.text(7, 78, 1), "\xBC");
    EXPECT_EQ(s.colour(7, 78), "R+/N");
    // Column 0 lies outside the frame and keeps its U. Column 1 holds the frame's side, and column
    // 2, where the D stood, is blank.
    EXPECT_EQ(s.text(3, 0, 3), "U\xBA ");  // the old text is cleared inside the frame
    EXPECT_EQ(s.text(3, 3, 40), "Error: Proc FLOG line 0, database requir");
    EXPECT_EQ(s.colour(3, 3), "W+*/N");
    EXPECT_EQ(s.text(4, 3, 32), "Creating Error File: KOVAERR.TXT");
    EXPECT_EQ(s.colour(4, 3), "W+/N");
    EXPECT_EQ(s.text(6, 3, 36), kPressAnyKey);
    EXPECT_EQ(s.colour(6, 3), "GR+/N");
    // Row 5 is kept for the message about emptying the error file, so it stays blank when the file
    // is new.
    EXPECT_EQ(s.text(5, 3, 10), "          ");
    EXPECT_EQ(s.text(13, 0, 16), "BELOW THE WINDOW");
    // Output is back on the screen for the operator.
    EXPECT_TRUE(rt().out.console());
    EXPECT_FALSE(rt().out.device_print());
  });
  s.key('x');
  const int64_t start = s.clock().ticks_ms();
  expect_break([&] {
    ProcFrame f(rt(), "FLOG");
    errors::show_err(rt(), "Proc FLOG line 0, database required");
  });
  expect_script_done();
  EXPECT_LT(s.clock().ticks_ms() - start, 1000);  // the key ended the only wait
  ASSERT_EQ(s.tones().recent().size(), 1u);
  EXPECT_EQ(s.tones().recent()[0].frequency, 4110);
  EXPECT_EQ(sc.text(3, 0, 16), "UNDER THE WINDOW");
  EXPECT_EQ(sc.setcolor(), colour);
  // The cursor was off before the error and is on after it: unlike the colour and the text, it
  // does not return to its earlier state.
  EXPECT_TRUE(sc.cursor_on());
  EXPECT_EQ(error_file(), logged("Proc FLOG line 0, database required"));
}

TEST_F(ShowErrTest, WithoutAKeyEachWindowWaitsSixtySeconds) {
  const int64_t start = s.clock().ticks_ms();
  // "index" picks the bad-index advice: two windows, two waits.
  expect_break([&] { errors::show_err(rt(), "Proc CINDEX line 0, zero length index key"); });
  // No key is queued, so both windows run out: 2 x 60000 ms, with less than a second allowed on
  // top.
  const int64_t waited = s.clock().ticks_ms() - start;
  EXPECT_GE(waited, 120000);
  EXPECT_LT(waited, 121000);
}

TEST_F(ShowErrTest, LongTextIsCutOnTheScreenButLoggedWhole) {
  const std::string text = "Proc FLOG line 0, undefined identifier " + std::string(60, 'Q');
  // The read covers columns 3 to 78. With its prefix the text is 7 + 39 + 60 = 106 characters, of
  // which this row shows 74, up to column 76; a blank and the frame's side follow.
  s.at_wait([&] { EXPECT_EQ(s.text(3, 3, 76), ("Error: " + text).substr(0, 74) + " \xBA"); });
  // One key for the error window and one for the advice that "undefined" brings up.
  s.keys("  ");
  expect_break([&] { errors::show_err(rt(), text); });
  expect_script_done();
  EXPECT_EQ(error_file(), logged(text));
}

TEST_F(ShowErrTest, ErrorFileOverTheLimitIsEmptiedFirst) {
  // One byte over the limit. The test with exactly 32000 bytes shows that a file of that size is
  // still appended to.
  s.dir().write("KOVAERR.TXT", std::string(32001, 'x'));
  s.at_wait([&] {
    EXPECT_EQ(s.text(4, 3, 36), "Appending Error to File: KOVAERR.TXT");
    EXPECT_EQ(s.text(5, 3, 33), "KOVAERR.TXT too large! Erasing!!!");
    EXPECT_EQ(s.colour(5, 3), "W+/N");
    EXPECT_EQ(s.text(6, 3, 10), "          ");  // the 2-second wait comes first
  });
  // This key cuts the two-second wait short; only then does the prompt appear, and it needs a key
  // of its own.
  s.key('a');
  s.at_wait([&] { EXPECT_EQ(s.text(6, 3, 36), kPressAnyKey); });
  s.key('b');
  expect_break([&] { errors::show_err(rt(), "Proc FLOG line 0, type mismatch"); });
  expect_script_done();
  EXPECT_EQ(error_file(), logged("Proc FLOG line 0, type mismatch"));
}

// The emptying message takes the row where a long text goes on: it stands there alone,
// not over the tail of that text.
TEST_F(ShowErrTest, EmptyingMessageOverALongTextLeavesNoTailOfIt) {
  s.dir().write("KOVAERR.TXT", std::string(32001, 'x'));
  const std::string text = "Proc FLOG line 0, undefined identifier " + std::string(120, 'Q');
  // The message has 33 characters, and 42 blanks fill the rest of the 75 columns inside the frame,
  // where the long text would otherwise show through.
  s.at_wait([&] { EXPECT_EQ(s.text(5, 3, 75), "KOVAERR.TXT too large! Erasing!!!" + std::string(42, ' ')); });
  s.keys("ab");
  expect_break([&] { errors::show_err(rt(), text); });
  expect_script_done();
  EXPECT_EQ(error_file(), logged(text));
}

TEST_F(ShowErrTest, ErrorFileAtTheLimitGrows) {
  const std::string old(32000, 'x');
  s.dir().write("kovaerr.txt", old);  // found whatever its case
  s.at_wait([&] { EXPECT_EQ(s.text(5, 3, 11), "           "); });
  s.key(' ');
  expect_break([&] { errors::show_err(rt(), "Proc FLOG line 0, type mismatch"); });
  expect_script_done();
  // The entry goes after the old bytes in the file that was found, and the next check makes sure
  // no second file appeared under the upper-case name.
  EXPECT_EQ(TempDir::read(s.dir().file("kovaerr.txt")), old + logged("Proc FLOG line 0, type mismatch"));
  EXPECT_FALSE(exists("KOVAERR.TXT"));
}

TEST_F(ShowErrTest, ErrorFileThatCannotBeWrittenIsSkipped) {
  // A directory of that name makes opening the file for writing fail whatever the user's rights.
  // The window and the break must come all the same.
  std::filesystem::create_directory(s.dir().file("KOVAERR.TXT"));
  s.key(' ');
  expect_break([&] { errors::show_err(rt(), "Proc FLOG line 0, type mismatch"); });
  EXPECT_TRUE(std::filesystem::is_directory(s.dir().file("KOVAERR.TXT")));
}

TEST_F(ShowErrTest, AdviceFollowsTheFirstWordFoundProcedureIncluded) {
  struct Case {
    const char* text;
    int advice;  // row of the table, -1 none
  };
  // The procedure's name counts as part of the text: "lock required" gives 2 inside FOPENDB,
  // through its OPEN, but 4 inside CINDEX. The last row shows that case is ignored.
  const Case cases[] = {
      {"Proc F_APPEND line 0, field numeric overflow", 0},
      {"Proc FLOG line 0, undefined identifier XTEMP1", 1},
      {"Proc USE_NET line 0, open error LOGHEAD.DBF (2)", 2},
      {"Proc FOPENDB line 0, lock required", 2},
      {"Proc FOPENDB line 0, index file corrupted", 2},  // "open" comes before "index"
      {"Proc LOGGER line 0, out of memory", 3},
      {"Proc CINDEX line 0, lock required", 4},
      {"Proc FLOG line 0, type mismatch", -1},
      {"PROC X LINE 0, INDEX FILE CORRUPTED", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(errors::advice_for(c.text), c.advice) << c.text;
}

TEST_F(ShowErrTest, LockRequiredInsideFopendbShowsTheOpenFileAdvice) {
  // Queued ahead of the checks, this key ends the error window, so the checks see the advice
  // window drawn after it.
  s.key(' ');
  s.at_wait([&] {
    EXPECT_EQ(s.text(5, 1, 1), "\xC9");
    EXPECT_EQ(s.colour(5, 1), "RB+/N");  // BR+ in normal form
    EXPECT_EQ(s.text(12, 78, 1), "\xBC");
    EXPECT_EQ(s.text(6, 2, 34), "This error is generally caused by:");
    EXPECT_EQ(s.colour(6, 2), "W+/N");
    EXPECT_EQ(s.text(7, 2, 53), " * 1. Not enough files open in your CONFIG.SYS file..");
    EXPECT_EQ(s.text(10, 2, 62), " * 3. Sharing violation on a network (being used exclusively).");
    EXPECT_EQ(s.text(11, 3, 36), kPressAnyKey);
    EXPECT_EQ(s.colour(11, 3), "GR+/N");
    EXPECT_EQ(s.text(6, 3, 10), "his error ");  // the first window's line is covered
  });
  s.key(' ');
  s.make_table("LOGHEAD.DBF", {{"LOG", 'N', 6, 0}}, {{Value::num(1)}});
  s.use("LOGHEAD.DBF");
  expect_break([&] {
    // The error itself says only "lock required"; the frame puts FOPENDB into the text, and that
    // name selects the advice.
    ProcFrame f(rt(), "FOPENDB");
    try {
      // The record was never locked, so the replace raises the error for real, and dispatch turns
      // it into the window and the break that expect_break waits for.
      rt().db.replace("LOG", Value::num(2));
    } catch (const RuntimeError& e) {
      (void)rt().errors.dispatch(e);
    }
  });
  expect_script_done();
  EXPECT_EQ(error_file(), logged("Proc FOPENDB line 0, lock required"));
}

TEST_F(ShowErrTest, LockRequiredInsideCindexShowsTheBadIndexAdvice) {
  s.key(' ');
  s.at_wait([&] {
    EXPECT_EQ(s.text(8, 2, 34), "Probably a bad index... Reindex...");
    // The open-file advice has its heading on this row, so blanks here show that the other advice
    // was not drawn.
    EXPECT_EQ(s.text(6, 2, 20), std::string(20, ' '));
    EXPECT_EQ(s.text(11, 3, 36), kPressAnyKey);
  });
  s.key(' ');
  raise_in("CINDEX", RuntimeError(ErrorKind::LockRequired));
  expect_script_done();
  // CONFIG.SYS belongs to the open-file advice, as the next test shows; a bad index must not
  // create one.
  EXPECT_FALSE(exists("CONFIG.SYS"));
}

TEST_F(ShowErrTest, OpenErrorLeavesANewConfigSys) {
  s.keys("  ");
  raise_in("USE_NET", RuntimeError(ErrorKind::OpenError).with_subject("LOGHEAD.DBF").with_os_error(ENOENT));
  // The whole file is compared, so the CR LF line ends and the order of the two settings count as
  // well.
  EXPECT_EQ(TempDir::read(s.dir().file("CONFIG.SYS")), "BUFFERS=10\r\nFILES=99\r\n");
}

TEST_F(ShowErrTest, ExistingConfigSysIsNeverTouched) {
  // The lower-case name and the bare LF show that the file is found whatever its case, and is
  // neither rewritten nor joined by an upper-case twin.
  s.dir().write("config.sys", "FILES=20\n");
  s.keys("  ");
  raise_in("USE_NET", RuntimeError(ErrorKind::OpenError).with_subject("LOGHEAD.DBF").with_os_error(ENOENT));
  EXPECT_EQ(TempDir::read(s.dir().file("config.sys")), "FILES=20\n");
  EXPECT_FALSE(exists("CONFIG.SYS"));
}

}  // namespace
}  // namespace kova::test
