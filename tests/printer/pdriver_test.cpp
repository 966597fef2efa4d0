// The printer set-up screen: what it shows, the codes each item sends to the routed
// port, the set-up string they build, the command of item 17 and Alt-P.
#include "printer/pdriver.h"

#include <algorithm>
#include <filesystem>

#include "printer_fixture.h"
#include "services/keys/key_codes.h"

namespace kova::test {
namespace {

using Pdriver = PrinterTest;
// The key code for Alt-P, used both to ask whether the key is bound and to press it.
constexpr int kAltP = 281;

// Builds the raw bytes a printer code should produce, so that expectations can be written as the
// decimal numbers used in CHR(): bytes({27, 15}) is a string of two characters, not the text
// "2715".
std::string bytes(std::initializer_list<int> codes) {
  std::string out;
  for (int c : codes) out += static_cast<char>(c);
  return out;
}

// Picks menu items by their first letters (each followed by Enter), then Exit.
void pick(Session& s, std::initializer_list<const char*> letters) {
  // These keys are only queued here; the screen uses them once the test calls s.run. A repeated
  // letter moves on to the next item that starts with it, so {"B", "B"} picks Bold On and then
  // Bold Off.
  for (const char* l : letters) {
    s.keys(l);
    s.key(key::kEnter);
  }
  s.key(key::kEsc);
}

TEST_F(Pdriver, TheScreenShowsTheDefaultPrinterAndTheNineteenItems) {
  make_default(kEpson);
  // The check is queued among the keys and runs inside pdriver, when the screen waits for input.
  // The Esc queued after it is what lets the screen return.
  s.at_wait([&] {
    EXPECT_EQ(s.text(24, 0, 11), " Esc (Exit)") << s.dump();
    EXPECT_EQ(attr(24, 0), colour_of("INVERSE1"));
    EXPECT_EQ(s.rt().screen.cell(1, 1).ch, 201);
    EXPECT_EQ(s.rt().screen.cell(23, 78).ch, 188);
    EXPECT_EQ(attr(1, 1), colour_of("BLUE"));
    EXPECT_EQ(s.rt().screen.cell(2, 6).ch, 219);  // the block letters
    EXPECT_EQ(attr(2, 6), colour_of("MAGENTA"));
    EXPECT_EQ(s.text(12, 5, 28), "Use this routine to set your");
    EXPECT_EQ(s.text(19, 5, 14), "printer types.");
    EXPECT_EQ(attr(12, 5), colour_of("CYAN"));
    EXPECT_EQ(s.text(20, 5, 26), "Current printer is set to:");
    EXPECT_EQ(s.text(21, 5, 19), "Epson & Compatibles");
    EXPECT_EQ(attr(21, 5), colour_of("WBLINK"));
    EXPECT_EQ(s.text(9, 23, 13), "Select Option");
    EXPECT_EQ(s.text(9, 37, 2), "->");
    EXPECT_EQ(s.text(9, 40, 5), "Eject");
    EXPECT_EQ(s.text(17, 40, 28), "Print Landscape (Laser Only)");
    EXPECT_EQ(s.text(22, 40, 22), "Print Special String 3");
  });
  s.key(key::kEsc);
  // Taken before the run and compared after it: the screen must put back everything it covered.
  const std::string before = s.rt().screen.save();
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  EXPECT_EQ(s.rt().screen.save(), before);
}

TEST_F(Pdriver, LandscapeOnTheSeededLaserSendsItsCodeToTheRoutedPort) {
  make_default(kLaser);
  set_var("D_PORT", Value::chr("2"));
  set_var("XPSTRING", Value::chr(""));
  pick(s, {"P"});  // "Print Landscape (Laser Only)"
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  // The printer is routed away from the port before the port's file is read back.
  s.rt().out.set_printer("");
  EXPECT_EQ(file("LPT2.PRN"), bytes({27, 38, 108, 49, 79}));
  EXPECT_EQ(var_text("XPSTRING"), bytes({27, 38, 108, 49, 79}));
  // Port 1 must stay empty, which shows that the code followed D_PORT and was not also sent to
  // another port.
  EXPECT_EQ(file("LPT1.PRN"), "");
}

TEST_F(Pdriver, CodesJoinTheSetupStringInTheOrderPickedAndResetReplacesIt) {
  make_default(kEpson);
  set_var("XPSTRING", Value::chr(""));
  const std::string small = bytes({27, 15}), lpi8 = bytes({27, 48}), reset = bytes({27, 64});
  pick(s, {"S", "8"});
  // The Esc that ends pick closes the first visit, so this check runs at the first wait of the
  // second one. It shows that the string is kept between visits: 27 15 from Small, then 27 48 from
  // 8 LPI.
  s.at_wait([&] { EXPECT_EQ(var_text("XPSTRING"), small + lpi8); });
  // Reset, then a line feed and an eject (Home: the first item) that add nothing.
  s.keys("R");
  s.key(key::kEnter);
  s.keys("L");
  s.key(key::kEnter);
  s.keys({key::kHome, key::kEnter, key::kEsc});
  EXPECT_FALSE(s.run([&] {
    printer::pdriver(s.rt());
    printer::pdriver(s.rt());
  }));
  // The port and the string part ways here. The port has received every code in the order picked,
  // while the string holds just 27 64, because Reset replaced the earlier codes and the line feed
  // and eject were not added.
  EXPECT_EQ(var_text("XPSTRING"), reset);
  s.rt().out.set_printer("");
  EXPECT_EQ(file("LPT1.PRN"), small + lpi8 + reset + "\n" + "\f");
  const auto& tones = s.tones().recent();
  // The count covers both visits. Five items are picked (S, 8, R, L and the eject) but four tones
  // of 500 are expected, so not every pick sounds one.
  EXPECT_EQ(std::count_if(tones.begin(), tones.end(), [](const ToneRecord& t) { return t.frequency == 500; }), 4);
}

TEST_F(Pdriver, ACodeThatIsNotACharacterExpressionSendsAndAddsNothing) {
  // A code is stored as the text of an expression and evaluated when its item is picked. The first
  // four fail in different ways, and none may stop the screen or keep the good one after them from
  // being sent.
  write_default_printer({{"PD_NAME", "Odd"},
                         {"PD_2", "CHR(27"},             // Normal Size: not an expression
                         {"PD_3", "27+15"},              // Small: a number
                         {"PD_4", "SUBSTR(1, 2)"},       // Bold On: fails when run
                         {"PD_5", "NOSUCH(27)"},         // Bold Off: no such function
                         {"PD_6", "CHR(27)+CHR(50)"}});  // 6 LPI: sent
  // Starting from "x" shows both that the bad codes leave the string alone and that the good one
  // is appended: the result is x, 27, 50.
  set_var("XPSTRING", Value::chr("x"));
  pick(s, {"N", "S", "B", "B", "6"});
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); })) << s.dump();
  s.rt().out.set_printer("");
  EXPECT_EQ(file("LPT1.PRN"), bytes({27, 50}));
  EXPECT_EQ(var_text("XPSTRING"), "x" + bytes({27, 50}));
}

TEST_F(Pdriver, TheCommandOfItemSeventeenRunsAndAnEmptyOneOnlyBeeps) {
  const std::string ran = s.dir().file("RAN.TXT");
  // The redirection leaves a file behind, so the test can tell that the command really ran.
  write_default_printer({{"PD_NAME", "Cmd"}, {"PD_16", "echo ran > '" + ran + "'"}});
  pick(s, {"R", "R"});  // the first R is Reset, the second "Run DOS Command/Program"
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  EXPECT_EQ(TempDir::read(ran), "ran\n");

  write_default_printer({{"PD_NAME", "Cmd"}});
  // Clears the tones of the first run, so that the last one read below belongs to the item with
  // the empty command.
  s.rt().tone.log().clear();
  pick(s, {"R", "R"});
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  ASSERT_FALSE(s.tones().recent().empty());
  EXPECT_EQ(s.tones().recent().back().frequency, 1000);
}

TEST_F(Pdriver, AltPIsArmedOnceTheScreenHasReturnedAndDisarmedWhileItIsUp) {
  make_default(kEpson);
  EXPECT_FALSE(s.rt().keys.is_bound(kAltP));
  // Nothing has bound the key yet at this first wait, so the binding found after the run must have
  // been made as the screen returned.
  s.at_wait([&] { EXPECT_FALSE(s.rt().keys.is_bound(kAltP)); });
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  EXPECT_TRUE(s.rt().keys.is_bound(kAltP));
  // Leaving queued Down and Up for the menu it returns to.
  EXPECT_EQ(s.rt().keys.waiting_in_type_ahead(), 2u);
  // Drops the queued Down and Up, which would otherwise answer the wait_key below before Alt-P
  // does.
  s.rt().keys.keyboard("");
  // Alt-P during another wait opens the screen again.
  bool opened = false;
  s.key(kAltP);
  s.at_wait([&] { opened = s.text(20, 5, 26) == "Current printer is set to:"; });
  // The first Esc closes the reopened screen; the second is for the wait that Alt-P interrupted.
  s.key(key::kEsc);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { s.rt().keys.wait_key("TEST", ""); }));
  EXPECT_TRUE(opened);
}

TEST_F(Pdriver, AMissingOrDamagedDefaultPrinterFileIsAnOpenError) {
  for (const char* content : {static_cast<const char*>(nullptr), "not a save file"}) {
    // The fixture has already written a default-printer file, so it is removed first; the nullptr
    // round then runs with no file at all.
    std::filesystem::remove(s.dir().file("PDRIVER.CFG"));
    if (content != nullptr) s.dir().write("PDRIVER.CFG", content);
    try {
      s.run([&] { printer::pdriver(s.rt()); });
      // Reached only when pdriver returns normally, which would otherwise let the test pass
      // without an error having been raised.
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::OpenError);
      EXPECT_NE(std::string(e.what()).find("PDRIVER.CFG"), std::string::npos) << e.what();
    }
  }
}

TEST_F(Pdriver, TheDefaultPrinterFileSetsNoVariableButTheDrivers) {
  // The file carries an extra D_PORT of "3". PD_NAME must be taken from it, as the screen shows,
  // while D_PORT keeps the "1" set below.
  std::vector<savefile::Entry> entries = {{"PD_NAME", Value::chr("Sneaky")}, {"D_PORT", Value::chr("3")}};
  s.dir().write("PDRIVER.CFG", savefile::encode(entries));
  set_var("D_PORT", Value::chr("1"));
  s.at_wait([&] { EXPECT_EQ(s.text(21, 5, 6), "Sneaky"); });
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  EXPECT_EQ(var_text("D_PORT"), "1");
}

}  // namespace
}  // namespace kova::test
