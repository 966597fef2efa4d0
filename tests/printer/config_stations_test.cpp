// Two stations confirming settings at the same moment: every save is whole, so a
// reader never meets a half-written settings file, and the last save wins. A setting
// confirmed on one station keeps what another station confirmed before it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "printer/config.h"
#include "printer_fixture.h"
#include "services/keys/key_codes.h"
#include "support/child_process.h"

namespace kova::test {
namespace {

using ConfigStations = PrinterTest;
constexpr int kCtrlY = 25;
constexpr int kRounds = 40;

// One station: the company name confirmed `kRounds` times, "<station> <round>".
int confirm_names(Session& s, const std::string& station) {
  for (int round = 1; round <= kRounds; ++round) {
    s.rt().keys.keyboard("");  // the Down the last screen queued for its list
    s.key(kCtrlY);
    s.keys(station + " " + std::to_string(round));
    s.key(key::kEnter);
    if (s.run([&] { printer::pconfig(s.rt(), 1); })) return 1;
  }
  return 0;
}

TEST_F(ConfigStations, EverySaveIsWholeAndTheLastOneWins) {
  const pid_t a = fork_child([&] { return confirm_names(s, "STATION A"); }, 60);
  const pid_t b = fork_child([&] { return confirm_names(s, "STATION B"); }, 60);
  // Meanwhile a third station reads the file again and again until both are done.
  int reads = 0, damaged = 0;
  int codes[2] = {-3, -3};
  const pid_t pids[2] = {a, b};
  for (int done = 0; done < 2;) {
    try {
      (void)savefile::decode(file("KOVALOG.CFG"), "KOVALOG.CFG");
      ++reads;
    } catch (const RuntimeError&) {
      ++damaged;
    }
    done = 0;
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      if (codes[i] == -3 && waitpid(pids[i], &status, WNOHANG) == pids[i])
        codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (codes[i] != -3) ++done;
    }
  }
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(damaged, 0) << reads << " whole reads";
  std::string last;
  for (auto& [name, value] : savefile::decode(file("KOVALOG.CFG"), "KOVALOG.CFG"))
    if (name == "D_NAME") last = value.text();
  EXPECT_TRUE(last == "STATION A " + std::to_string(kRounds) || last == "STATION B " + std::to_string(kRounds)) << last;
}

// Both stations read the settings when they opened the configuration; the other one
// then confirmed a new company name. This station's telephone, confirmed after that,
// keeps the other's name rather than writing back the name it read at the start.
TEST_F(ConfigStations, AConfirmedSettingKeepsWhatAnotherStationConfirmedMeanwhile) {
  std::vector<savefile::Entry> others;
  for (auto& [name, value] : savefile::decode(file("KOVALOG.CFG"), "KOVALOG.CFG"))
    others.emplace_back(name, name == "D_NAME" ? Value::chr("NAME FROM THE OTHER STATION") : value);
  s.dir().write("KOVALOG.CFG", savefile::encode(others));

  s.key(kCtrlY);
  s.keys("555-000-1111");
  s.key(key::kEnter);
  EXPECT_FALSE(s.run([&] { printer::pconfig(s.rt(), 3); })) << s.dump();
  std::map<std::string, std::string> saved;
  for (auto& [name, value] : savefile::decode(file("KOVALOG.CFG"), "KOVALOG.CFG"))
    if (value.is_text()) saved[name] = value.text();
  EXPECT_EQ(saved["D_TELE"].substr(0, 12), "555-000-1111");
  EXPECT_EQ(saved["D_NAME"].substr(0, 27), "NAME FROM THE OTHER STATION");
}

}  // namespace
}  // namespace kova::test
