// The entry procedure end to end on the headless terminal: the first run in an empty
// directory, leaving, and the recovery path after an error inside a subsystem.
#include "shell/kovalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/keys/key_codes.h"
#include "services/value/error.h"
#include "services/vars/savefile.h"
#include "support/session/session.h"

namespace kova::shell {
namespace {

bool has_file(test::Session& s, const char* name) { return s.rt().files.file(name); }

bool heard(const test::Session& s, double frequency) {
  const auto& r = s.tones().recent();
  return std::any_of(r.begin(), r.end(), [&](const ToneRecord& t) { return t.frequency == frequency; });
}

// Keys that reach the main menu whatever the first pass shows: on a first run the
// stuffed "3" may ask for the user (Esc leaves it) or the truck may have taken it (Esc
// at the menu only moves the bar to EXIT).
void to_main_menu(test::Session& s) {
  s.script().pause_ms(60'000);
  s.key(27);
}

TEST(Kovalog, FirstRunCreatesTheTablesShowsTheCountsAndLeaves) {
  test::Session s;
  int code = -1;
  to_main_menu(s);
  s.at_wait([&] {
    EXPECT_EQ(s.text(11, 25, 15), "   Log Headers:") << s.dump();
    EXPECT_EQ(s.text(12, 25, 15), "    Log Detail:") << s.dump();
    EXPECT_EQ(s.text(3, 2, 18), "1  SHIPPING LOG   ") << s.dump();
    EXPECT_EQ(s.text(11, 2, 18), "5  EXIT           ") << s.dump();
  });
  s.keys("5Y");
  EXPECT_FALSE(s.run([&] { code = kovalog(s.rt(), {}); })) << s.dump();
  EXPECT_EQ(code, 0);
  for (const char* f : {"KOVALOG.CFG", "LOGHEAD.DBF", "LOGDET.DBF", "SHIPPERS.DBF", "CUSTOMER.DBF", "INV.DBF",
                        "PDRIVER.DBF", "PDRIVER.CFG", "KOVAL.BAT", "LOGHEAD.NTX", "CUSTPHON.NTX"})
    EXPECT_TRUE(has_file(s, f)) << f;
}

TEST(Kovalog, EscAtTheMenuMovesTheBarToExitAndNoDoesNotLeave) {
  test::Session s;
  int code = -1;
  to_main_menu(s);
  s.key(27);  // Esc at the menu: the next pass starts on EXIT
  s.at_wait([&] { EXPECT_EQ(s.colour(11, 2), s.colour(11, 3)); });
  s.keys({key::kEnter});  // Enter on "5  EXIT"
  s.keys("N");            // not leaving
  s.keys("5Y");
  EXPECT_FALSE(s.run([&] { code = kovalog(s.rt(), {}); })) << s.dump();
  EXPECT_EQ(code, 0);
}

TEST(Kovalog, AnErrorInASubsystemLandsOnTheRecoveryPathAndAsksForTheUserAgain) {
  test::Session s;
  int code = -1;
  int logger_runs = 0;
  MainMenuEntries entries;
  entries.logger = [&](Runtime& rt) {
    ++logger_runs;
    ProcFrame f(rt, "FLOG");
    if (logger_runs == 1) throw RuntimeError(ErrorKind::TypeMismatch, "_1 + _2");
  };
  to_main_menu(s);
  s.keys("1");  // asks for the user first
  s.keys("ANN");
  s.key(13);     // signed in: "1" is stuffed and the log runs, and fails
  s.keys("  ");  // the error window's waits
  s.key(' ');    // the recovery's wait
  s.script().pause_ms(60'000);
  s.at_wait([&] { EXPECT_TRUE(heard(s, 1233) && heard(s, 4233) && heard(s, 3233) && heard(s, 2233)); });
  s.keys("1");  // the user was released with everything else: asked again
  s.at_wait([&] { EXPECT_NE(s.row_text(14).find("Enter Your Name:"), std::string::npos) << s.dump(); });
  s.key(27);
  s.keys("5Y");
  EXPECT_FALSE(s.run([&] { code = kovalog(s.rt(), {}, entries); })) << s.dump();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(logger_runs, 1);
  const std::string log = s.rt().files.memoread("KOVAERR.TXT");
  EXPECT_NE(log.find("** Error: Proc FLOG line 0, type mismatch\r\n"), std::string::npos) << log;
}

// The clerk types the name, Enter and another choice in one go: the sign-in's stuffed
// option replaces what was typed ahead, so the chosen option runs with no key waiting
// and the other choice never does.
TEST(Kovalog, KeysTypedAheadOfTheSignInGiveWayToTheChosenOption) {
  test::Session s;
  int code = -1;
  std::vector<std::string> ran;
  int waiting = -1;
  MainMenuEntries entries;
  entries.logger = [&](Runtime& rt) {
    ran.push_back("log");
    waiting = rt.keys.inkey();
  };
  entries.reports = [&](Runtime&) { ran.push_back("reports"); };
  entries.misc = [&](Runtime&) { ran.push_back("misc"); };
  to_main_menu(s);
  s.keys("1");  // asks for the user first
  s.burst("ANN\r2");
  s.script().pause_ms(1000);  // nothing more is typed while the log runs
  s.at_wait([&] {
    EXPECT_EQ(ran, std::vector<std::string>{"log"});
    EXPECT_EQ(s.rt().vars.text_of("THEUSER").substr(0, 3), "ANN");
    EXPECT_EQ(s.text(3, 2, 18), "1  SHIPPING LOG   ") << s.dump();
  });
  s.keys("4");  // typed once the menu stands: acted on
  s.keys("5Y");
  EXPECT_FALSE(s.run([&] { code = kovalog(s.rt(), {}, entries); })) << s.dump();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"log", "misc"}));
  EXPECT_EQ(waiting, 0);
}

// A set-up that breaks off with the same error again, before the main menu ever
// stood, ends the program with that error instead of going round the recovery for
// ever: one recovery, two lines in the error file, and the error for the terminal.
struct HopelessStart {
  const char* name;
  std::function<void(test::Session&)> damage;
  const char* error;  // what the error text holds
};

class KovalogHopeless : public ::testing::TestWithParam<HopelessStart> {};

TEST_P(KovalogHopeless, SameErrorTwiceBeforeTheMenuEndsTheProgram) {
  test::Session s;
  GetParam().damage(s);
  int recoveries = 0;
  std::string error;
  bool logged = false;
  // No key is typed: every window and the recovery's wait run out on the clock.
  EXPECT_FALSE(s.run([&] {
    try {
      MainMenuEntries entries;
      kovalog(s.rt(), {}, entries);
    } catch (const StartFailed& f) {
      error = f.error;
      logged = f.logged;
    }
  })) << s.dump();
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  EXPECT_TRUE(logged);
  const std::string log = s.rt().files.memoread("KOVAERR.TXT");
  size_t lines = 0;
  for (size_t at = log.find("** Error: "); at != std::string::npos; at = log.find("** Error: ", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << log;
  EXPECT_NE(log.find(error), std::string::npos) << log;
  for (const auto& t : s.tones().recent()) recoveries += t.frequency == 1233;
  EXPECT_EQ(recoveries, 1);
  EXPECT_FALSE(s.rt().db.used(1));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, KovalogHopeless,
    ::testing::Values(
        HopelessStart{"EmptyLogHeaderTable", [](test::Session& s) { s.dir().write("LOGHEAD.DBF", ""); },
                      "Proc USE_NET line 0, open error LOGHEAD.DBF (0): not a table: shorter than a table header"},
        HopelessStart{"DamagedSettingsFile",
                      [](test::Session& s) { s.dir().write("KOVALOG.CFG", "not a settings file"); },
                      "open error KOVALOG.CFG"},
        HopelessStart{"DataDirectoryMissing",
                      [](test::Session& s) {
                        Vars vars;
                        vars.declare_public("D_DBLOC");
                        vars.set("D_DBLOC", Value::chr("\\NODATA\\"));
                        savefile::save(s.rt().os.fs, s.dir().file("KOVALOG.CFG"), vars, "D_*");
                      },
                      "open error"}),
    [](const ::testing::TestParamInfo<HopelessStart>& param_info) { return std::string(param_info.param.name); });

// The same hopeless start where the error file cannot be written (a full disk, or,
// as here, a directory in its place): the error that ends the program is not said to
// be in the file.
TEST(Kovalog, HopelessStartTellsWhenTheErrorCouldNotBeLogged) {
  test::Session s;
  s.dir().write("LOGHEAD.DBF", "");
  std::filesystem::create_directory(s.dir().file("KOVAERR.TXT"));
  std::string error;
  bool logged = true;
  EXPECT_FALSE(s.run([&] {
    try {
      kovalog(s.rt(), {});
    } catch (const StartFailed& f) {
      error = f.error;
      logged = f.logged;
    }
  })) << s.dump();
  EXPECT_NE(error.find("open error LOGHEAD.DBF"), std::string::npos) << error;
  EXPECT_FALSE(logged);
}

TEST(Kovalog, IndexWordRebuildsAndEndsAfterTheColours) {
  test::Session s;
  int code = -1;
  EXPECT_FALSE(s.run([&] { code = kovalog(s.rt(), {"index"}); })) << s.dump();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(has_file(s, "LOGHEAD.NTX"));
}

}  // namespace
}  // namespace kova::shell
