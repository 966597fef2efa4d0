// Failing printer destinations: the printer error reaches the handler, and its answer
// retries the statement, drops it, or sends it (and what follows) to a file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "print_fixture.h"
#include "services/print/output.h"

namespace kova::test {
namespace {

class PrinterErrorTest : public PrintFixture, public ::testing::Test {
 protected:
  PrinterErrorTest() {
    out.set_console(false);
    out.set_print(true);
    // Each look at a stalled command also lets real time pass for it; a short
    // patience keeps the tests quick.
    out.set_printer_patience_ms(kPatience);
  }
  static constexpr int64_t kPatience = 1000;
};

TEST_F(PrinterErrorTest, PipeDestinationGetsTheJob) {
  env["KOVA_LPT2"] = "| cat > '" + dir.file("piped.out") + "'";
  out.set_printer("LPT2");
  out.qout({C("FIRST LINE")});
  out.eject();
  out.qqout({C("SECOND")});
  out.set_printer("");  // ends the job: the command finishes before this returns
  EXPECT_EQ(file("piped.out"), "\r\nFIRST LINE\fSECOND");
  EXPECT_TRUE(errors.empty());
}

TEST_F(PrinterErrorTest, LeavingTheProgramFinishesAPipeJob) {
  env["KOVA_LPT1"] = "|cat > '" + dir.file("at-exit.out") + "'";
  {
    auto fs = io::make_posix_io();
    auto env_lookup = [this](std::string_view n) { return lookup(n); };
    files::DosNames names(*fs, env_lookup, dir.path());
    Output leaving(screen, *fs, names, env_lookup, clock);
    leaving.set_print(true);
    leaving.set_console(false);
    leaving.qqout({C("LAST PAGE")});
  }
  EXPECT_EQ(file("at-exit.out"), "LAST PAGE");

  // A command that hangs on is given its time on the clock, then ended.
  env["KOVA_LPT1"] = "|exec sleep 60";
  int64_t start = clock.ticks_ms();
  {
    auto fs = io::make_posix_io();
    auto env_lookup = [this](std::string_view n) { return lookup(n); };
    files::DosNames names(*fs, env_lookup, dir.path());
    Output leaving(screen, *fs, names, env_lookup, clock);
    leaving.set_printer_patience_ms(kPatience);
    leaving.set_printer("LPT1");
    leaving.set_print(true);
    leaving.set_console(false);
    leaving.qqout({C("NEVER READ")});
  }
  EXPECT_GE(clock.ticks_ms() - start, kPatience);
}

TEST_F(PrinterErrorTest, DirectoryAsPrintFileIgnoredDropsOnlyTheFailedStatements) {
  std::filesystem::create_directory(dir.file("BUSY.PRN"));
  answer_printer_errors([](int) { return PrinterAnswer::Ignore; });
  out.set_printer("BUSY");
  out.qqout({C("DROPPED")});
  out.qqout({C("ALSO DROPPED")});
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].kind(), ErrorKind::PrinterError);
  EXPECT_EQ(errors[0].subject(), "BUSY.PRN");
  EXPECT_EQ(errors[0].os_error(), EISDIR);
  EXPECT_EQ(std::string(errors[0].what()).find("printer error"), 0u) << errors[0].what();
  // The paper position moved on as if printed, so the rest of a report keeps its place.
  EXPECT_EQ(out.pcol(), 19);
}

TEST_F(PrinterErrorTest, RetryAfterTheCauseIsGoneSendsTheStatementWhole) {
  std::filesystem::create_directory(dir.file("LATE.PRN"));
  answer_printer_errors([this](int call) {
    if (call == 2) std::filesystem::remove(dir.file("LATE.PRN"));
    return PrinterAnswer::Retry;
  });
  out.set_printer("LATE");
  out.qout({C("ONE"), C("TWO")});
  out.qqout({C("THREE")});
  out.set_printer("");
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(file("LATE.PRN"), "\r\nONE TWOTHREE");
}

TEST_F(PrinterErrorTest, RedirectToAFileTakesTheFailedStatementAndTheRest) {
  std::filesystem::create_directory(dir.file("LPT1.PRN"));
  answer_printer_errors([this](int) {
    out.set_printer("RESCUE.TXT");
    return PrinterAnswer::Retry;
  });
  out.set_printer("LPT1");
  out.set_device_print(true);
  out.say(1, 2, C("HEAD"));
  out.say(2, 0, C("BODY"));
  out.set_printer("");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(file("RESCUE.TXT"), "\r\n  HEAD\r\nBODY");
}

TEST_F(PrinterErrorTest, PartWrittenBeforeAFailureIsNotPrintedTwice) {
  // A file size limit lets the first 10 bytes of the statement through and refuses
  // the rest; the handler lifts it and retries. Run in a child, as the limit is the
  // whole process's.
  for (const char* where : {"LPT1", "PART.TXT"}) {
    SCOPED_TRACE(where);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit normal {};
      getrlimit(RLIMIT_FSIZE, &normal);
      struct rlimit small = normal;
      small.rlim_cur = 10;
      setrlimit(RLIMIT_FSIZE, &small);
      answer_printer_errors([&](int) {
        setrlimit(RLIMIT_FSIZE, &normal);
        return PrinterAnswer::Retry;
      });
      out.set_printer(where);
      out.qqout({C("0123456789ABCDEF")});
      out.set_printer("LPT2");
      std::string got = file(std::string(where) == "LPT1" ? "LPT1.PRN" : where);
      _exit(errors.size() == 1 && errors[0].os_error() == EFBIG && got == "0123456789ABCDEF" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST_F(PrinterErrorTest, FailingWriteOnAHostDevice) {
  env["KOVA_LPT3"] = "/dev/full";
  answer_printer_errors([this](int) {
    out.set_printer("FULL.TXT");
    return PrinterAnswer::Retry;
  });
  out.set_printer("LPT3");
  out.qout({C("NO ROOM")});
  out.set_printer("");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].subject(), "LPT3");
  EXPECT_EQ(errors[0].os_error(), ENOSPC);
  EXPECT_EQ(file("FULL.TXT"), "\r\nNO ROOM");
}

TEST_F(PrinterErrorTest, FailedCommandGivesItsWholeJobToTheRedirectFile) {
  env["KOVA_LPT1"] = "|false";
  answer_printer_errors([this](int) {
    out.set_printer("SAVED.TXT");
    return PrinterAnswer::Retry;
  });
  out.set_printer("LPT1");
  out.qout({C("JOB")});
  out.qout({C("MORE")});
  out.set_printer("");
  // Whether the command is seen to fail on a write or when the job ends, nothing of
  // the job is lost and nothing is sent twice.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(file("SAVED.TXT"), "\r\nJOB\r\nMORE");
}

TEST_F(PrinterErrorTest, FailedCommandRetriedRunsAgainAndIgnoredDropsTheJob) {
  env["KOVA_LPT2"] = "|false";
  answer_printer_errors([](int call) { return call < 3 ? PrinterAnswer::Retry : PrinterAnswer::Ignore; });
  out.set_printer("LPT2");
  out.qout({C("LOST")});
  out.set_printer("");
  EXPECT_EQ(errors.size(), 3u);
  // The routing afterwards is the standard printer, which works.
  out.qqout({C("OK")});
  out.set_printer("LPT3");
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_EQ(file("LPT1.PRN"), "OK");
}

TEST_F(PrinterErrorTest, CommandThatStopsReadingMidJobFails) {
  // The command ends at once with success but takes none of the job: the output
  // did not reach a printer, so it is an error all the same.
  env["KOVA_LPT1"] = "|exec 0<&-; exit 0";
  answer_printer_errors([this](int) {
    out.set_printer("KEPT.TXT");
    return PrinterAnswer::Retry;
  });
  out.set_printer("LPT1");
  std::string big(256 * 1024, 'x');  // more than a socket buffer holds
  out.qqout({Value::chr(big)});
  out.set_printer("");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(file("KEPT.TXT").size(), big.size());
}

TEST_F(PrinterErrorTest, CommandThatStopsTakingTheJobFailsAfterAWhileOnTheClock) {
  env["KOVA_LPT1"] = "|exec sleep 60";  // holds its input open and never reads it
  answer_printer_errors([this](int) {
    out.set_printer("STALLED.TXT");
    return PrinterAnswer::Retry;
  });
  out.set_printer("LPT1");
  int64_t start = clock.ticks_ms();
  std::string big(1024 * 1024, 'y');
  out.qqout({Value::chr(big)});
  out.set_printer("");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].os_error(), ETIMEDOUT);
  EXPECT_GE(clock.ticks_ms() - start, kPatience);
  EXPECT_EQ(file("STALLED.TXT"), big);
}

TEST_F(PrinterErrorTest, CommandThatDoesNotEndAfterTheJobFails) {
  env["KOVA_LPT1"] = "|cat > /dev/null; exec sleep 60";
  answer_printer_errors([](int) { return PrinterAnswer::Ignore; });
  out.set_printer("LPT1");
  out.qqout({C("TAKEN")});
  out.set_printer("");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].os_error(), ETIMEDOUT);
}

TEST_F(PrinterErrorTest, WithoutAHandlerThePrinterErrorIsThrown) {
  std::filesystem::create_directory(dir.file("NOPE.PRN"));
  out.set_printer("NOPE");
  try {
    out.qqout({C("X")});
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::PrinterError);
    EXPECT_EQ(e.handler(), HandlerClass::Print);
  }
}

TEST_F(PrinterErrorTest, BreakFromTheHandlerUnwindsAndTheNextRoutingWorks) {
  std::filesystem::create_directory(dir.file("STUCK.PRN"));
  answer_printer_errors([](int) -> PrinterAnswer { throw Break{}; });
  out.set_printer("STUCK");
  EXPECT_THROW(out.qqout({C("X")}), Break);
  out.set_printer("AFTER.TXT");
  out.qqout({C("FINE")});
  out.set_printer("");
  EXPECT_EQ(file("AFTER.TXT"), "FINE");
}

TEST_F(PrinterErrorTest, APrintFileNameNeverRunsACommand) {
  answer_printer_errors([](int) { return PrinterAnswer::Ignore; });
  const std::string marker = dir.file("ran");
  out.set_printer("|touch " + marker);
  out.qqout({C("X")});
  out.set_printer("");
  EXPECT_FALSE(std::filesystem::exists(marker));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].os_error(), EINVAL);
}

TEST_F(PrinterErrorTest, UnmappedDriveIsAPrinterErrorAtTheFirstOutput) {
  answer_printer_errors([](int) { return PrinterAnswer::Ignore; });
  out.set_printer("Q:\\REPORT.TXT");
  EXPECT_TRUE(errors.empty());
  out.qqout({C("X")});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].os_error(), ENODEV);
}

TEST(PrinterErrorsVia, TheProgramHandlersAnswers) {
  RuntimeError printer_error(ErrorKind::PrinterError);
  struct Case {
    ErrorOutcome outcome;
    PrinterAnswer expected;
  };
  const Case cases[] = {
      {ErrorOutcome::retry(), PrinterAnswer::Retry},
      {ErrorOutcome::substitute(Value::logic(true)), PrinterAnswer::Retry},
      {ErrorOutcome::substitute(Value::logic(false)), PrinterAnswer::Ignore},
      {ErrorOutcome::substitute(Value()), PrinterAnswer::Ignore},
  };
  for (const Case& c : cases) {
    ErrorSystem errors;
    errors.set_handler([&](const RuntimeError&) { return c.outcome; });
    EXPECT_EQ(printer_errors_via(errors)(printer_error), c.expected);
  }
  ErrorSystem none;
  EXPECT_THROW(printer_errors_via(none)(printer_error), RuntimeError);
}

}  // namespace
}  // namespace kova::test
