// The handlers' texts, the forgiven division by zero, and the errors that end the
// program, each reached the way the services hand errors over.
#include <gtest/gtest.h>

#include <cerrno>

#include "errors_fixture.h"
#include "services/files/dos_error.h"

namespace kova::test {
namespace {

using HandlersTest = ErrorsTest;

// Modulo by zero gives back the left operand, with its sign and fraction, and division by zero
// gives 0. The text put on the screen first, the missing error file and the tone count show that
// no window, log line or sound came with it.
TEST_F(HandlersTest, DivisionByZeroIsForgivenSilently) {
  rt().screen.say(2, 3, "UNTOUCHED");
  EXPECT_EQ(rt().eval("7 % 0").number(), 7);
  EXPECT_EQ(rt().eval("7 / 0").number(), 0);
  EXPECT_EQ(rt().eval("-2.5 % 0").number(), -2.5);
  EXPECT_EQ(rt().eval("(7 / 0) + 1").number(), 1);  // the rest of the expression goes on
  EXPECT_FALSE(exists("KOVAERR.TXT"));
  EXPECT_EQ(rt().screen.text(2, 3, 9), "UNTOUCHED");
  EXPECT_EQ(s.tones().total(), 0);
}

TEST_F(HandlersTest, TypeMismatchInsideFlogIsLoggedWithTheProcedure) {
  expect_break([&] {
    // The frame is what gives the log its procedure name; it must be alive when the error is
    // raised.
    ProcFrame f(rt(), "FLOG");
    (void)rt().eval("1 + 'A'");
    ADD_FAILURE() << "the expression went on after the error";
  });
  EXPECT_EQ(error_file(), logged("Proc FLOG line 0, type mismatch"));
}

TEST_F(HandlersTest, EachHandlerBuildsItsText) {
  struct Case {
    const char* procedure;
    RuntimeError error;
    std::string text;
  };
  // An open error with a system error shows its DOS code, as ENOENT does here; one without shows 0
  // and adds the description after a colon. Places are listed in the order they were added, and
  // the text of a failed statement stays out of the line.
  const Case cases[] = {
      {"FLOGDET", RuntimeError(ErrorKind::UndefinedIdentifier, "A->NAME").with_subject("A->NAME"),
       "Proc FLOGDET line 0, undefined identifier A->NAME"},
      {"LOGGER", RuntimeError(ErrorKind::MissingExternal).with_subject("FCINDEX"),
       "Proc LOGGER line 0, missing EXTERNAL FCINDEX"},
      {"USE_NET", RuntimeError(ErrorKind::OpenError, "USE _1").with_subject("LOGHEAD.DBF").with_os_error(ENOENT),
       "Proc USE_NET line 0, open error LOGHEAD.DBF (" + std::to_string(files::kDosFileNotFound) + ")"},
      {"USE_NET",
       RuntimeError(ErrorKind::OpenError, "not a table: shorter than a table header").with_subject("LOGHEAD.DBF"),
       "Proc USE_NET line 0, open error LOGHEAD.DBF (0): not a table: shorter than a table header"},
      {"F_REPLACE", RuntimeError(ErrorKind::TypeMismatch, "REPLACE QTY WITH _1").as_statement(),
       "Proc F_REPLACE line 0, type mismatch"},
      {"DOSRUN", RuntimeError(ErrorKind::RunError), "Proc DOSRUN line 0, RUN error"},
      {"FINDER", RuntimeError(ErrorKind::SubscriptRange, "_1[_2]").in(Place::Filter).in(Place::Macro),
       "Proc FINDER line 0, subscript range (in filter, macro)"},
      {"F_APPEND", RuntimeError(ErrorKind::FieldNumericOverflow), "Proc F_APPEND line 0, field numeric overflow"},
  };
  // The file grows by one line per case, so the final comparison checks the order as well and that
  // no error was logged twice.
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    s.keys("  ");  // one key for the error window, one for the advice
    raise_in(c.procedure, c.error);
    expected += logged(c.text);
  }
  EXPECT_EQ(error_file(), expected);
}

TEST_F(HandlersTest, BeforeAnyProcedureTheNameIsStartup) {
  s.keys(" ");
  // No ProcFrame is opened here, so there is no procedure to name.
  expect_break([&] { (void)rt().errors.dispatch(RuntimeError(ErrorKind::DatabaseRequired)); });
  EXPECT_EQ(error_file(), logged("Proc <startup> line 0, database required"));
}

TEST_F(HandlersTest, ARealFailedReplaceReachesTheTableHandler) {
  s.make_table("SHIP.DBF", {{"NAME", 'C', 8, 0}}, {{Value::chr("UPS")}});
  s.use("SHIP.DBF");
  s.keys("  ");
  // The table throws the error itself, so the procedure catches it and hands it to dispatch, as a
  // service would. The handler then leaves by Break, out of the catch block.
  expect_break([&] {
    ProcFrame f(rt(), "FEMPEDIT");
    try {
      rt().db.replace("NAME", Value::chr("FEDEX"));  // shared and not locked
    } catch (const RuntimeError& e) {
      (void)rt().errors.dispatch(e);
    }
  });
  EXPECT_EQ(error_file(), logged("Proc FEMPEDIT line 0, lock required"));
}

TEST_F(HandlersTest, OutOfMemoryEndsTheProgramWithTheMessage) {
  // This error ends in Quit with a code other than zero, where the errors above end in Break and
  // return to the main loop.
  try {
    ProcFrame f(rt(), "CINDEX");
    (void)rt().errors.dispatch(RuntimeError(ErrorKind::OutOfMemory));
    FAIL() << "the program went on";
  } catch (const Quit& q) {
    EXPECT_NE(q.code, 0);
  }
  // Just 31 columns are read from the bottom row, which cuts the last word; the log holds the
  // whole message.
  EXPECT_EQ(rt().screen.text(24, 0, 31), "Proc CINDEX line 0, out of memo");
  EXPECT_EQ(error_file(), logged("Proc CINDEX line 0, out of memory"));
}

TEST_F(HandlersTest, AnErrorInsideAHandlerIsMultipleErrors) {
  // The printer error's file-name READ runs the procedure bound to F1, which fails.
  std::filesystem::create_directory(s.dir().file("BUSY.TXT"));
  rt().out.set_printer("BUSY.TXT");
  // F answers the question with File, which opens the READ where the next key is taken.
  s.keys("F");
  s.key(28);  // F1 during the READ of the file name
  // The type mismatch is raised while the printer error is still being handled, which turns it
  // into an error that ends the program.
  rt().keys.set_key(28, [&](const std::string&, int, const std::string&) { (void)rt().eval("1 + 'A'"); });
  try {
    ProcFrame f(rt(), "LOGRPT");
    rt().out.printer_write("PAGE 1");
    FAIL() << "the program went on";
  } catch (const Quit& q) {
    EXPECT_EQ(q.code, 1);
  }
  // The log gets this one line: neither the type mismatch nor the printer error appears under its
  // own text, and the procedure is still the one that was printing.
  EXPECT_EQ(error_file(), logged("Proc LOGRPT line 0, multiple errors"));
  EXPECT_EQ(s.screen_text(24, 0, 35), "Proc LOGRPT line 0, multiple errors");
  // The cursor must be on again when the program ends, even though it ends from inside a READ.
  EXPECT_TRUE(rt().screen.cursor_on());
}

}  // namespace
}  // namespace kova::test
