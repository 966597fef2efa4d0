/*
 * Drives the help key from outside, as a user at a prompt would, and checks the screen and the
 * help table. A test first queues its script of keys and at_wait checks, then run_help binds F1,
 * waits under a caller's name and variable and lets the script play in order. Help consumes the
 * keys up to its own end, and the closing 'q' goes to the outer wait. Records are then read back
 * with help_records. Some tests call the help table functions directly, to reach errors and a
 * second station.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "help/help_table.h"
#include "help/kovahelp.h"
#include "help_fixture.h"
#include "services/keys/key_codes.h"
#include "services/table/memo.h"
#include "services/table/table.h"
#include "services/value/date.h"

namespace kova::test {
namespace {

class Kovahelp : public HelpTest {
 protected:
  // Help as a wait calls it: F1 bound as the program binds it, a wait under the
  // caller's name and input variable; the wait ends on the first key help leaves.
  int wait_with_help(const std::string& callprg, const std::string& var) {
    // wait_key passes callprg and var on to the F1 handler, so these two strings decide which key
    // screen and which help record a test gets.
    Runtime& rt = s.rt();
    rt.keys.set_key(key::kF1, help::kovahelp_key(rt));
    return rt.keys.wait_key(callprg, var);
  }
  bool run_help(const std::string& callprg, const std::string& var) {
    // s.run gives true when the script ran out before the wait ended, hence the negation: true
    // here means that help returned and a key reached the outer wait.
    return !s.run([&] { wait_with_help(callprg, var); });
  }
  // The session's clock has to stand on this day, since saved texts are expected to carry it as
  // their date.
  DayNumber today() { return date::from_ymd(2024, 3, 15); }
};

TEST_F(Kovahelp, KeyScreensByCallerNameWithTheirTextsAndColours) {
  struct Check {
    int row, col;
    const char* text;
    const char* colour;
  };
  struct Case {
    const char* callprg;
    std::vector<Check> checks;
  };
  const Case cases[] = {
      {"DBEDIT",
       {{3, 3, "- Special keys for 'moving around' the BROWSE screen are:", "CYAN"},
        {8, 5, "Ctrl End            - Go to the rightmost field (on the end of the record)", "YELLOW"},
        {18, 5, "Esc", "WHITE"},
        {18, 8, "                 - Exit the current operation", "YELLOW"},
        {21, 5, "Press the right arrow key to view them...", "MAGENTA"},
        {24, 0, "   Press any key to continue...   ", "RBLINK"}}},
      {"MEMOEDIT",
       {{3, 3, "- Special keys for 'moving around' the EDITOR screen are:", "YELLOW"},
        {15, 5, "Ctrl W", "WBLINK"},
        {15, 11, "              - SAVE Changes and Exit", "YELLOW"},
        {16, 5, "Esc", "WHITE"},
        {17, 5, "F2", "WHITE"},
        {17, 7, "                  - Import another text file into your document", "YELLOW"},
        {20, 5, "the text is easily accessed using the special keys above...", "MAGENTA"}}},
      {"XACHOICEX",
       {{6, 3, "- Special keys for 'moving around' the Option Box are:", "YELLOW"},
        {12, 5, "Esc                 - ABORT and Exit", "YELLOW"},
        {15, 5, "After highlighting the option you desire, press ", "MAGENTA"},
        {15, 53, "Enter", "WHITE"},
        {24, 0, "   Press any key to continue...   ", "RBLINK"}}},
  };
  // The fixture makes no help table by itself, so here the key screen is the whole of help: the
  // blank answers it and 'q' ends the outer wait.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callprg);
    s.key(key::kF1);
    s.at_wait([&] {
      const std::string title = "[ KOVA KOVALOG HELP     Program:" + std::string(c.callprg) + "   Variable:  ]";
      // The title is centred with the odd column going to the right: for DBEDIT it has 53
      // characters, so it starts at (80 - 53) / 2 = 13.
      EXPECT_EQ(row(1).find(title), (80 - title.size()) / 2) << s.dump();
      EXPECT_EQ(attr(1, 40), colour_of("INVERSE"));
      EXPECT_EQ(text(23, 0, 1), "\xC0");
      for (const Check& k : c.checks) {
        EXPECT_EQ(text(k.row, k.col, static_cast<int>(std::string(k.text).size())), k.text) << k.row;
        // The colour is read one cell into the text, which still lies inside the shortest one, the
        // two characters of "F2".
        EXPECT_EQ(attr(k.row, k.col + 1), colour_of(k.colour)) << k.row << "," << k.col;
      }
    });
    s.key(' ');
    s.key('q');
    ASSERT_TRUE(run_help(c.callprg, ""));
  }
}

TEST_F(Kovahelp, KeyScreenWaitsNinetySecondsAndWithoutAHelpTableIsAllThereIs) {
  s.make_table("CALLER.DBF", {{"NAME", 'C', 10, 0}}, {{Value::chr("kept")}});
  Runtime& rt = s.rt();
  // The caller's table sits in area 3, so the checks at the end can tell whether help moved the
  // selection or closed a table that is not its own.
  rt.db.select(3);
  s.use("CALLER.DBF");
  // Stays -1 if the handler never runs, which no measured time can equal.
  int64_t help_ms = -1;
  // Help as bound, timed: it binds itself again when it ends.
  rt.keys.set_key(key::kF1, [&](const std::string& proc, int line, const std::string& var) {
    const int64_t start = s.clock().ticks_ms();
    help::kovahelp(rt, proc, line, var);
    help_ms = s.clock().ticks_ms() - start;
  });
  s.key(key::kF1);
  // The pause outlasts the 90 seconds, so the key screen ends by its own time limit; the remaining
  // 110 seconds pass in the outer wait, which then gets 'q'.
  s.script().pause_ms(200'000);  // no key while the key screen waits
  s.key('q');
  int got = 0;
  ASSERT_FALSE(s.run([&] { got = rt.keys.wait_key("DBEDIT", ""); }));
  EXPECT_EQ(got, 'q');
  EXPECT_EQ(help_ms, 90'000) << "the key screen's wait, and no help table to open";
  EXPECT_EQ(rt.db.selected(), 3);
  EXPECT_EQ(rt.db.area(3).alias(), "CALLER");
  EXPECT_FALSE(rt.db.used(help::kHelpArea));
  EXPECT_FALSE(std::filesystem::exists(s.dir().file("KOVAHELP.DBF"))) << "help never makes its table";
  EXPECT_TRUE(rt.keys.is_bound(key::kF1));
}

TEST_F(Kovahelp, FirstF1MakesTheRecordShowsTheNoHelpBoxAndEscLeavesItEmpty) {
  make_help_table();
  // At the prompt, F1 brings up the editor with the box over it, so two keys are needed to get
  // out: the blank for the box and Esc for the editor.
  s.key(key::kF1);
  s.at_wait([&] {
    EXPECT_EQ(text(11, 17, 48), "No Online Help Messages Exist for this prompt...") << s.dump();
    EXPECT_EQ(text(13, 17, 45), "You can type in any help message you wish, or");
    EXPECT_EQ(text(14, 17, 44), "press  F1  to view the document for KOVALOG.");
    EXPECT_EQ(text(17, 17, 38), "          Press any key to continue...");
    EXPECT_EQ(attr(11, 17), colour_of("INVERSE1"));
    EXPECT_EQ(attr(17, 30), colour_of("BINVERSE"));
    EXPECT_EQ(text(10, 12, 1), "\xC9");
    // This title is worded differently from that of the key screens but centred alike: 65
    // characters give (80 - 65) / 2 = 7.
    EXPECT_EQ(row(1).find("[ KOVA HELP    Called by Program: FEMPEDIT   Variable: SHIPNAME ]"), 7u);
    EXPECT_EQ(text(21, 0, 3), "\xC3\xC4\xC4");
    EXPECT_EQ(text(22, 5, 54), "Esc  (Exit)   Ctrl W (Save Changes)   F1 (Read Manual)");
    EXPECT_EQ(attr(22, 5), colour_of("INVERSE2"));
    // The record is there from the first F1.
    EXPECT_EQ(help_records().size(), 1u);
  });
  s.key(' ');
  s.key(key::kEsc);
  s.key('q');
  ASSERT_TRUE(run_help("FEMPEDIT", "SHIPNAME"));
  // User and date are still empty: adding the record does not stamp it, saving a text does.
  EXPECT_EQ(help_records(), (std::vector<HelpRecord>{{"KOVALOG", "FEMPEDIT", "SHIPNAME", "", "", 0}}));
}

TEST_F(Kovahelp, ASavedTextIsStampedAndShownAgainWhileAnotherPromptGetsItsOwnRecord) {
  make_help_table();
  s.key(key::kF1);
  s.key(' ');
  s.keys("Type the ZIP code.");
  s.key(key::kCtrlW);
  s.key('q');
  ASSERT_TRUE(run_help("FEMPEDIT", "SHIPZIP"));

  // With a text stored there is no box to answer, so this script goes from F1 straight to the
  // editor's keys.
  s.key(key::kF1);
  s.at_wait([&] {
    EXPECT_EQ(text(2, 0, 20), "\xB3Type the ZIP code. ") << s.dump();
    EXPECT_EQ(row(11).find("No Online Help"), std::string::npos) << "no box over a text";
    EXPECT_EQ(text(22, 68, 10), "1/0       ");
  });
  s.key(key::kEnd);
  // The position shows line and column, counted from 1 and 0: End moves behind the 18 characters
  // of "Type the ZIP code.", hence 1/18.
  s.at_wait([&] { EXPECT_EQ(text(22, 68, 10), "1/18      ") << s.dump(); });
  s.key(key::kEsc);
  s.key('q');
  ASSERT_TRUE(run_help("FEMPEDIT", "SHIPZIP"));

  // The same program with another variable must miss the stored record, as the variable is part of
  // the key.
  s.key(key::kF1);
  s.at_wait([&] { EXPECT_EQ(text(11, 17, 15), "No Online Help ") << s.dump(); });
  s.key(key::kEsc);  // leaves the box; the next Esc the editor
  s.key(key::kEsc);
  s.key('q');
  ASSERT_TRUE(run_help("FEMPEDIT", "SHIPCITY"));

  EXPECT_EQ(help_records(),
            (std::vector<HelpRecord>{{"KOVALOG", "FEMPEDIT", "SHIPZIP", "Type the ZIP code.", "CLERK", today()},
                                     {"KOVALOG", "FEMPEDIT", "SHIPCITY", "", "", 0}}));
}

// During the sign-in THEUSER holds what is being typed, a password maybe, and nobody is
// signed in yet: a help text saved from there names no user.
TEST_F(Kovahelp, AHelpTextSavedDuringTheSignInKeepsNoTypedPassword) {
  make_help_table();
  set_var("THEUSER", Value::chr("abc    "));
  s.key(key::kF1);
  s.key(' ');
  s.keys("Your password.");
  s.key(key::kCtrlW);
  s.key('q');
  ASSERT_FALSE(s.run([&] {
    // The frame has to be open while help runs. The test with two stations waits under the same
    // GETPASS and THEUSER without it and is stamped CLERK, so the name given to the wait is not
    // what keeps the user out.
    ProcFrame sign_in(s.rt(), "GETPASS");
    wait_with_help("GETPASS", "THEUSER");
  }));
  // The user stays empty, yet the date is stamped as in other saves.
  EXPECT_EQ(help_records(),
            (std::vector<HelpRecord>{{"KOVALOG", "GETPASS", "THEUSER", "Your password.", "", today()}}));
}

TEST_F(Kovahelp, TheSeekKeyCutsAndPadsEachPartToTenCharacters) {
  // The parts are cut before they are joined: the 16 characters of the program name become
  // "A_VERY_LON", "X" gets nine blanks, and the key is 30 characters long.
  EXPECT_EQ(help::help_seek_key("KOVALOG", "A_VERY_LONG_NAME", "X"), "KOVALOG   A_VERY_LONX         ");
  make_help_table();
  // Two equal passes are the point: a seek with the uncut name would miss the record stored under
  // the cut one, and the second pass would add another.
  for (int pass = 0; pass < 2; ++pass) {
    s.key(key::kF1);
    s.key(' ');
    s.key(key::kEsc);
    s.key('q');
    ASSERT_TRUE(run_help("A_VERY_LONG_NAME", "X"));
  }
  EXPECT_EQ(help_records(), (std::vector<HelpRecord>{{"KOVALOG", "A_VERY_LON", "X", "", "", 0}}))
      << "the second F1 found the first one's record";
}

TEST_F(Kovahelp, AfterHelpTheScreenColoursCursorAreaAndF1AreAsBefore) {
  make_help_table();
  Runtime& rt = s.rt();
  rt.screen.setcolor("GR+/B,W/R");
  // A different text in each row makes a shifted or partly restored screen show up in the
  // comparison.
  for (int r = 0; r < 25; ++r) rt.screen.say(r, 0, "row " + std::to_string(r) + std::string(70, 'x'));
  rt.screen.set_cursor(false);
  rt.screen.set_pos(7, 9);
  rt.db.select(4);
  // Taken after the colours, cursor and area are set, so it is the state help finds when F1
  // arrives.
  const std::string before = rt.screen.save();
  const std::string colours = rt.screen.setcolor();
  s.key(key::kF1);
  s.key(' ');
  s.key(key::kEsc);
  // This check runs in the outer wait, after help has returned and before 'q' ends it, so it sees
  // what the interrupted program would see.
  s.at_wait([&] {
    EXPECT_EQ(rt.screen.save(), before) << s.dump();
    EXPECT_EQ(rt.screen.setcolor(), colours);
    EXPECT_FALSE(rt.screen.cursor_on());
    EXPECT_EQ(rt.screen.row(), 7);
    EXPECT_EQ(rt.screen.col(), 9);
    EXPECT_EQ(rt.db.selected(), 4);
    EXPECT_FALSE(rt.db.used(help::kHelpArea));
    EXPECT_TRUE(rt.keys.is_bound(key::kF1));
  });
  s.key('q');
  ASSERT_TRUE(run_help("LOGGER", "XYZ"));
}

TEST_F(Kovahelp, TheTableUnderKovaWinsAndAMissingOrDamagedIndexIsBuiltAgain) {
  make_help_table("KOVA");
  make_help_table();
  const std::string index = s.dir().file("KOVA/KOVAHELP.NTX");
  // One script serves both cases. On an empty record Ctrl PgDn is used up by the box and typing
  // starts in an empty editor; on a stored text no box comes up, and the key moves to its end so
  // that the typing is appended.
  auto save_text = [&](const std::string& var) {
    s.key(key::kF1);
    s.key(key::kCtrlPgDn);  // leaves the box; in the editor, to the end of the text
    s.keys("text of " + var);
    s.key(key::kCtrlW);
    s.key('q');
    ASSERT_TRUE(run_help("P", var));
  };
  std::filesystem::remove(index);
  save_text("ONE");
  ASSERT_TRUE(std::filesystem::exists(index)) << "built before use";
  std::string bytes = TempDir::read(index);
  // Only the first 64 bytes are overwritten, which lie in the index file's header; the length
  // stays the same, so the damage has to be noticed by content.
  bytes.replace(0, 64, std::string(64, '\xEE'));
  s.dir().write("KOVA/KOVAHELP.NTX", bytes);
  save_text("TWO");
  save_text("ONE");  // found again through the rebuilt index: no third record
  const std::vector<HelpRecord> kept = help_records("KOVA");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].note, "text of ONEtext of ONE") << "the old text was found and added to";
  EXPECT_EQ(kept[1].note, "text of TWO");
  EXPECT_TRUE(help_records().empty()) << "the current directory's table is not used";
  Runtime& rt = s.rt();
  rt.db.select(9);
  // Opened together with its index, so that check also covers the index that was built again.
  s.use("KOVA/KOVAHELP.DBF", "", {"KOVA/KOVAHELP.NTX"});
  EXPECT_EQ(rt.db.current().table().check(), std::vector<std::string>{});
}

TEST_F(Kovahelp, ATableHeldByAnotherStationInBothPlacesLeavesOnlyTheFrameAndTheCallersTables) {
  make_help_table("KOVA");
  make_help_table();
  Runtime& rt = s.rt();
  // Exclusive use from two other areas of the same session plays the part of the other station.
  // The options are shared, and just the alias changes between the two tables.
  table::UseOptions alone;
  alone.exclusive = true;
  rt.db.select(40);
  alone.alias = "HELD1";
  ASSERT_TRUE(rt.db.use(s.dir().file("KOVA/KOVAHELP.DBF"), alone));
  rt.db.select(41);
  alone.alias = "HELD2";
  ASSERT_TRUE(rt.db.use(s.dir().file("KOVAHELP.DBF"), alone));
  rt.db.select(2);
  int boxes = 0;
  s.key(key::kF1);
  // Ten rounds cover five attempts on the KOVA table and five on the one in the current directory.
  // With fewer attempts a blank would reach the outer wait and end it early, leaving boxes below
  // 10.
  for (int i = 0; i < 10; ++i) {
    s.at_wait([&] {
      if (text(14, 12, 21) == "Trying to LOCK File: ") ++boxes;
    });
    s.key(' ');  // a key shortens the count-down's wait
  }
  s.key('q');
  ASSERT_TRUE(run_help("FINDER", "FINDER")) << s.dump();
  EXPECT_EQ(boxes, 10) << "five attempts in each place";
  EXPECT_EQ(rt.db.selected(), 2);
  EXPECT_TRUE(rt.db.used(40));
  EXPECT_TRUE(rt.db.used(41));
  EXPECT_FALSE(rt.db.used(help::kHelpArea));
}

TEST_F(Kovahelp, TwoStationsSavingOneTextLastSaveWinsAndTheTableChecks) {
  make_help_table();
  // A second Runtime on the same os object acts as the other station: it has its own variables and
  // work areas but reaches the same files.
  Runtime other(s.rt().os);
  for (std::string_view name : {"D_MODULE", "THEUSER"}) {
    other.vars.declare_public(name);
    other.vars.set(name, *s.rt().vars.find(name));
  }
  // A different user makes the last save visible in the stamp as well as in the text.
  other.vars.set("THEUSER", Value::chr("OTHER"));
  s.key(key::kF1);
  s.key(' ');
  s.keys("mine");
  // The record exists since F1, so the other station finds it instead of adding one. Its save
  // succeeds while our editor is open, which requires that help holds no lock during editing.
  s.at_wait([&] {
    // The other station saves the same prompt's text while ours is being edited.
    ASSERT_TRUE(help::open_help_table(other));
    ASSERT_TRUE(help::find_or_add_help(other, "KOVALOG", "GETPASS", "THEUSER"));
    help::save_help_text(other, "theirs");
    other.db.close_all();
  });
  s.key(key::kCtrlW);
  s.key('q');
  ASSERT_TRUE(run_help("GETPASS", "THEUSER"));
  EXPECT_EQ(help_records(), (std::vector<HelpRecord>{{"KOVALOG", "GETPASS", "THEUSER", "mine", "CLERK", today()}}));
  s.rt().db.select(9);
  s.use("KOVAHELP.DBF", "", {"KOVAHELP.NTX"});
  EXPECT_EQ(s.rt().db.current().table().check(), std::vector<std::string>{});
}

TEST_F(Kovahelp, F1InTheNoHelpBoxOpensTheManualAtOnce) {
  make_help_table();
  // The file's name is the module name that SetUp puts in D_MODULE, with DOC added.
  write("KOVALOG.DOC", "The manual's first line\r\nsecond line\r\n");
  s.key(key::kF1);
  s.key(key::kF1);
  s.at_wait([&] {
    // A manual shorter than a block is shown whole with the end notice.
    EXPECT_EQ(text(0, 0, 23), "The manual's first line") << s.dump();
    EXPECT_EQ(text(2, 0, 27), " End or Beginning of File! ");
  });
  s.key(key::kEsc);  // leaves the manual; the empty editor closes with it
  s.key('q');
  ASSERT_TRUE(run_help("KOVALOG", "OPT"));
}

TEST_F(Kovahelp, ATextTheMemoFileRefusesIsAnErrorThatKeepsTheOldTextAndNoLock) {
  make_help_table();
  Runtime& rt = s.rt();
  // The order matters: the table must be open and the record found before save_help_text, which
  // takes just the text and works on the record last found.
  ASSERT_TRUE(help::open_help_table(rt));
  ASSERT_TRUE(help::find_or_add_help(rt, "KOVALOG", "FLOG", "X"));
  help::save_help_text(rt, "old text");
  try {
    // One character over the limit is the smallest text that must be refused.
    help::save_help_text(rt, std::string(table::kMaxMemoText + 1, 'x'));
    ADD_FAILURE() << "the memo file took a text over its limit";
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.description().find("expression error"), std::string::npos) << e.description();
  }
  EXPECT_EQ(help::help_text(rt), "old text");
  // The first station keeps its table open until after this lock attempt; closing it earlier would
  // release a lock left by the failed save and the check would prove nothing.
  Runtime other(rt.os);
  ASSERT_TRUE(help::open_help_table(other));
  ASSERT_TRUE(help::find_or_add_help(other, "KOVALOG", "FLOG", "X"));
  EXPECT_TRUE(other.db.current().lock()) << "the record was unlocked";
  other.db.close_all();
  rt.db.close_all();
}

TEST_F(Kovahelp, WithAHelpTextTheEditorStaysOpenAfterTheManual) {
  make_help_table();
  write("KOVALOG.DOC", "manual\r\n");
  s.key(key::kF1);
  s.key(' ');
  s.keys("kept text");
  s.key(key::kCtrlW);
  s.key('q');
  ASSERT_TRUE(run_help("FLOG", "XTEMP3"));

  // The first F1 opens the stored text without a box, so the second one is taken by the editor
  // itself.
  s.key(key::kF1);
  s.key(key::kF1);   // the manual
  s.key(key::kEsc);  // back to the help text, which stays open
  s.at_wait([&] {
    EXPECT_EQ(text(2, 1, 9), "kept text") << s.dump();
    EXPECT_EQ(text(22, 5, 11), "Esc  (Exit)");
  });
  // One Esc more than in the test that opens the manual from the box: there the empty editor
  // closes along with the manual, here it has to be left by hand.
  s.key(key::kEsc);
  s.key('q');
  ASSERT_TRUE(run_help("FLOG", "XTEMP3"));
}

}  // namespace
}  // namespace kova::test
