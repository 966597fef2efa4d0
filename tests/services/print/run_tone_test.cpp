// RUN through /bin/sh and through COMSPEC with the terminal handed over, and TONE's
// bell, record and wait on a virtual clock.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <map>
#include <vector>

#include "services/files/clock.h"
#include "services/print/run_command.h"
#include "services/print/tone.h"
#include "services/screen/headless_terminal.h"
#include "services/value/error.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

// The returned lookup owns its copy of the map, so a temporary can be passed in. A name that is
// absent gives nullopt, while one set to an empty string gives that string, a difference the
// COMSPEC test relies on.
files::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

class RunTest : public ::testing::Test {
 protected:
  // Both callbacks append to the fixture's steps, so a test can check the order of the handover as
  // well as that it happened.
  TerminalHandover recorded() {
    return {[this] { steps.push_back("suspend"); }, [this] { steps.push_back("resume"); }};
  }
  TempDir dir;
  std::vector<std::string> steps;
};

TEST_F(RunTest, ShellRunsTheCommandWithTheTerminalHandedOver) {
  std::string target = dir.file("out.txt");
  // The shell's printf repeats its format for each argument, so the bars show that the quoted
  // words stayed one argument. The exit status 3 must come back unchanged as the result.
  int status = run_command("printf '%s|' one \"two words\" > '" + target + "'; exit 3", env_of({}), recorded());
  EXPECT_EQ(status, 3);
  EXPECT_EQ(TempDir::read(target), "one|two words|");
  EXPECT_EQ(steps, (std::vector<std::string>{"suspend", "resume"}));
}

TEST_F(RunTest, ComspecGetsSlashCAndTheTextAsOneArgument) {
  std::string args = dir.file("args.txt");
  std::string comspec = dir.write("command.com", "#!/bin/sh\nprintf '[%s]' \"$@\" > '" + args + "'\n");
  // The script has to be executable, or run_command could not start it and would raise the run
  // error instead of returning a status.
  ASSERT_EQ(chmod(comspec.c_str(), 0755), 0);
  int status = run_command("DIR *.DBF; echo $HOME", env_of({{"COMSPEC", comspec}}), recorded());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TempDir::read(args), "[/c][DIR *.DBF; echo $HOME]");
  // An empty COMSPEC counts as none: the shell runs the text.
  std::string marker = dir.file("marker");
  EXPECT_EQ(run_command("echo x > '" + marker + "'", env_of({{"COMSPEC", ""}}), recorded()), 0);
  EXPECT_EQ(TempDir::read(marker), "x\n");
}

TEST_F(RunTest, CommandProcessorThatCannotStartIsTheRunError) {
  try {
    run_command("DIR", env_of({{"COMSPEC", dir.file("NO_SUCH_COMMAND.COM")}}), recorded());
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::RunError);
    EXPECT_TRUE(e.in_statement());
    EXPECT_EQ(e.handler(), HandlerClass::Misc);
    EXPECT_EQ(e.os_error(), ENOENT);
  }
  // The terminal comes back even so.
  EXPECT_EQ(steps, (std::vector<std::string>{"suspend", "resume"}));
}

TEST_F(RunTest, MissingCommandIsTheShellsAnswerNotAnError) {
  // Here /bin/sh itself starts, so its status 127 for an unknown command is returned as an
  // ordinary result. The run error is kept for a command processor that cannot be started.
  EXPECT_EQ(run_command("no_such_program_kova_xyz 2>/dev/null", env_of({}), recorded()), 127);
  // The shell puts its own process id in place of $$ and so ends itself by a signal. That is
  // reported as 128 plus the signal number, 143 for SIGTERM.
  EXPECT_EQ(run_command("kill -TERM $$", env_of({}), recorded()), 128 + SIGTERM);
}

TEST_F(RunTest, CodePageLettersReachTheHostAsUtf8) {
  std::string target = dir.file("name.txt");
  // 0x82 is e-acute and 0x9C the pound sign in code page 437.
  run_command("printf '%s' '\x82\x9c' > '" + target + "'", env_of({}), recorded());
  EXPECT_EQ(TempDir::read(target), "\xc3\xa9\xc2\xa3");
}

TEST_F(RunTest, HandoverOfATerminal) {
  VirtualClock clock({2024, 1, 1, 9, 0, 0, 0});
  // Counting the overridden calls shows that handover_of reaches the terminal's own suspend and
  // resume, once each for one command.
  struct Counting : HeadlessTerminal {
    using HeadlessTerminal::HeadlessTerminal;
    void suspend() override { ++suspends; }
    void resume() override { ++resumes; }
    int suspends = 0, resumes = 0;
  } terminal(clock);
  run_command("true", env_of({}), handover_of(terminal));
  EXPECT_EQ(terminal.suspends, 1);
  EXPECT_EQ(terminal.resumes, 1);
}

class ToneTest : public ::testing::Test {
 protected:
  // The clock is declared first because the terminal and the tone are built from it, and members
  // are constructed in the order of declaration.
  VirtualClock clock{{2024, 1, 1, 9, 0, 0, 0}};
  HeadlessTerminal terminal{clock};
  Tone tone{terminal, clock};
};

TEST_F(ToneTest, EachToneRingsOnceIsRecordedAndWaitsItsTicks) {
  struct Case {
    double freq, ticks;
    int64_t ms;
    int bells_after;
  };
  // The lengths fit 18.2 ticks a second, rounded to a millisecond: 3 ticks give 165 ms, 5 give
  // 275, and the capped case equals 65535 ticks. The bell count rises only when both frequency and
  // ticks are above zero.
  const Case cases[] = {
      {2323, 3, 165, 1},                                          // the refusal tone's first half
      {4242, 3, 165, 2},        {244, 1, 55, 3}, {440, 0, 0, 3},  // no length: silent
      {0, 5, 275, 3},                                             // no frequency: a pause
      {1000, -4, 0, 3},                                           // negative ticks are none
      {1000, 1e12, 3600824, 4},                                   // as long as the tick count allows
  };
  // Waits add up on the one virtual clock, giving 165, 330, 385, 385, 660, 660 and finally 3601484
  // ms, so no real time is spent.
  int64_t elapsed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    tone.tone(c.freq, c.ticks);
    elapsed += c.ms;
    // The record holds the frequency as asked and the milliseconds waited, not the ticks. Silent
    // calls are recorded too, which is why the total reaches 7 with only 4 bells.
    EXPECT_EQ(tone.log().recent().back(), (ToneRecord{c.freq, c.ms}));
    EXPECT_EQ(clock.ticks_ms(), elapsed);
    EXPECT_EQ(terminal.bells(), c.bells_after);
  }
  EXPECT_EQ(tone.log().total(), 7);
}

TEST_F(ToneTest, LogKeepsTheLatestAndCountsAll) {
  // Each tone has its own number as frequency, so the ends of the log show which records survived.
  // If 100 were kept, the oldest would be 300 - 100 + 1 = 201, while the total still counts the
  // dropped ones.
  for (int i = 1; i <= 300; ++i) tone.tone(i, 1);
  EXPECT_EQ(tone.log().total(), 300);
  ASSERT_EQ(tone.log().recent().size(), ToneLog::kKept);
  EXPECT_EQ(tone.log().recent().front().frequency, 300 - ToneLog::kKept + 1);
  EXPECT_EQ(tone.log().recent().back().frequency, 300);
}

}  // namespace
}  // namespace kova::test
