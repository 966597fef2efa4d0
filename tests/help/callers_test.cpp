// Every key wait the program has tells help its own caller and input variable: F1
// pressed at the main menu, the sign-in, the log browse, the record form, the search
// box and the quit question each gets a help record of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "help/kovahelp.h"
#include "help_fixture.h"
#include "log/logger.h"
#include "services/keys/key_codes.h"
#include "shell/kovalog.h"

namespace kova::test {
namespace {

class Callers : public HelpTest {};

TEST_F(Callers, EachPromptOfTheProgramHasItsOwnHelpRecord) {
  shell::MainMenuEntries entries;
  entries.logger = shiplog::logger;
  entries.help = help::kovahelp_key(s.rt());
  // F1, past the key screen when one comes, past the empty-help box, out of the editor.
  auto help_here = [&](bool key_screen) {
    s.key(key::kF1);
    if (key_screen) s.key(' ');
    s.key(' ');
    s.key(key::kEsc);
  };
  // To the main menu whatever the first run shows (the stuffed "3" may ask for the
  // user; Esc leaves that, and at the menu only moves the bar).
  s.script().pause_ms(60'000);
  s.key(key::kEsc);
  help_here(false);  // KOVALOG, OPT
  s.keys("1");
  s.at_wait([&] { EXPECT_EQ(text(14, 5, 16), "Enter Your Name:") << s.dump(); });
  help_here(false);  // GETPASS, THEUSER
  s.keys("ANN");
  s.key(key::kEnter);  // signed in; "1" opens the log
  s.at_wait([&] { EXPECT_EQ(text(11, 24, 31), " SHIPPING LOG - HEADER RECORDS ") << s.dump(); });
  help_here(true);   // DBEDIT, with the browse keys first
  s.key(key::kF2);   // the full-screen form, on LOG
  help_here(false);  // FEMPEDIT, LOG
  s.key(key::kEsc);
  s.key(key::kF5);   // the search box
  help_here(false);  // FINDER, FINDER
  s.key(key::kEsc);
  s.key(key::kEsc);  // out of the log
  s.keys("5");
  help_here(false);  // F_EXIT
  s.keys("Y");
  ASSERT_FALSE(s.run([&] { shell::kovalog(s.rt(), {}, entries); })) << s.dump();

  std::set<std::string> prompts;
  for (const HelpRecord& r : help_records()) {
    EXPECT_EQ(r.module, "KOVALOG");
    prompts.insert(r.callprg + "/" + r.helpvar);
  }
  EXPECT_EQ(prompts, (std::set<std::string>{"KOVALOG/OPT", "GETPASS/THEUSER", "DBEDIT/", "FEMPEDIT/LOG",
                                            "FINDER/FINDER", "F_EXIT/"}));
}

}  // namespace
}  // namespace kova::test
