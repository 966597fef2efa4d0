// The Utilities menu, the table-name prompt with its picker, and the main menu's guard.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/kovalog.h"
#include "util_fixture.h"
#include "utilities/fsort.h"
#include "utilities/misc.h"
#include "utilities/table_prompt.h"

namespace kova::test {
namespace {

using utilities::misc;

class Misc : public UtilTest {};

// Keys and checks are queued first, and run() then starts the menu that uses them; a check sees
// the screen as it stands before the next queued key is read. Entry n stands on row 3 + n: BROWSE
// is entry 2 on row 5, so 14 Downs reach entry 16 on row 19.
TEST_F(Misc, MenuStartsOnBrowseKeepsTheLastEntryAndLeavesOnEscOrReturn) {
  make_customer();
  s.at_wait([&] {
    EXPECT_EQ(text(2, 1, 20), "   MISC ROUTINES    ") << s.dump();
    EXPECT_EQ(text(23, 1, 20), "   Select Option    ");
    EXPECT_EQ(text(3, 0, 22), "\xC7" + std::string(20, '\xC4') + "\xB6");
    EXPECT_EQ(text(4, 3, 17), "APPEND FROM      ");
    EXPECT_EQ(text(14, 3, 17), "MODIFY DATABASE  ");  // dispatch order, not alphabetical
    // The highlight must cover the whole 17-column entry, so its first column (3) and its last
    // (19) are compared.
    EXPECT_EQ(s.rt().screen.cell(5, 3).attr, s.rt().screen.cell(5, 19).attr);
    EXPECT_NE(s.rt().screen.cell(5, 3).attr, s.rt().screen.cell(4, 3).attr);  // BROWSE highlighted
  });
  // SORT DATABASE (16), abandoned at its prompt; the highlight stays there.
  for (int i = 0; i < 14; ++i) s.key(kDown);
  s.key(kEnter);
  s.at_wait([&] { EXPECT_EQ(text(17, 12, 21), "Enter Database Name: ") << s.dump(); });
  s.key(kEsc);
  s.at_wait([&] {
    EXPECT_EQ(row(17).find("Enter Database"), std::string::npos) << s.dump();
    EXPECT_NE(s.rt().screen.cell(19, 3).attr, s.rt().screen.cell(5, 3).attr);
    EXPECT_FALSE(s.rt().db.used(1));
  });
  s.key(28);  // F1: the list chooser's keys, then the menu again
  s.at_wait([&] { EXPECT_EQ(text(6, 3, 54), "- Special keys for 'moving around' the Option Box are:") << s.dump(); });
  s.key(' ');
  s.at_wait([&] { EXPECT_EQ(text(2, 1, 20), "   MISC ROUTINES    ") << s.dump(); });
  s.key(kEsc);
  ASSERT_TRUE(run([&] { misc(s.rt()); })) << s.dump();

  // RETURN TO MENU (13) leaves too.
  for (int i = 0; i < 12; ++i) s.key(kDown);
  s.key(kEnter);  // 14 RUN, left at its prompt
  s.at_wait([&] { EXPECT_EQ(text(13, 3, 4), "RUN ") << s.dump(); });
  s.key(kEsc);
  // The menu comes back with the highlight still on 14, so one Up reaches 13. The 12 Downs above
  // count from BROWSE, because a new call of misc forgets where the last one ended.
  s.key(kUp);
  s.key(kEnter);  // 13 RETURN TO MENU
  ASSERT_TRUE(run([&] { misc(s.rt()); })) << s.dump();
}

TEST_F(Misc, MainMenuRefusesAUserBarredFromTheUtilities) {
  int runs = 0;
  shell::MainMenuEntries entries;
  // A counter takes the place of the utilities menu: getting past the guard shows as a number and
  // uses up no keys.
  entries.misc = [&](Runtime&) { ++runs; };
  s.script().pause_ms(60'000);
  s.key(kEsc);
  s.keys("4");  // nobody signed in: the name first, then the entry
  s.keys("ANN");
  s.key(kEnter);
  s.script().pause_ms(1000);
  // Runs between the two tries. The first 4 has opened the entry, and P_EXCLUDE changes only now,
  // so the same user pressing the same key is refused the second time and the count stays at 1.
  s.at_wait([&] {
    EXPECT_EQ(runs, 1) << s.dump();
    s.rt().vars.set("P_EXCLUDE", Value::chr("16"));
  });
  s.keys("4");
  s.keys("5Y");
  s.run([&] { shell::kovalog(s.rt(), {}, entries); });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(heard(2323));
}

class Prompt : public UtilTest {
 protected:
  // Runs the prompt on the keys queued so far, so a test must queue its keys and checks before
  // calling this. THEDB is declared inside a procedure frame of its own, which ends with the
  // prompt. An abandoned prompt gives nullopt, not an empty name.
  std::optional<std::string> ask() {
    std::optional<std::string> got;
    EXPECT_TRUE(run([&] {
      ProcFrame f(s.rt(), "TEST");
      s.rt().vars.declare_private("THEDB");
      got = utilities::ask_table(s.rt(), {17, 12, "Enter Database Name: ", 30, true});
    })) << s.dump();
    return got;
  }
};

TEST_F(Prompt, EmptyNameOpensThePickerAndTheChoiceFillsTheName) {
  make_customer();
  s.make_table("ALPHA.DBF", {{"A", 'C', 3, 0}}, {});
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(text(4, 19, 19), "[ PICK A DATABASE ]") << s.dump();
    EXPECT_EQ(s.rt().screen.cell(4, 21).attr, colour_of("WHITE"));
    EXPECT_EQ(text(5, 12, 37), "FILE NAME      SIZE         DATE USED");
    // The frame is 40 columns wide from column 10: 1 + 14 + 1 + 12 + 1 + 10 + 1. That puts the T
    // pieces in columns 25 and 38, where the bars of the file rows are looked for below.
    EXPECT_EQ(text(6, 10, 40), "\xC3" + std::string(14, '\xC4') + "\xC2" + std::string(12, '\xC4') + "\xC2" +
                                   std::string(10, '\xC4') + "\xB4");
    EXPECT_EQ(text(7, 11, 16), "ALPHA.DBF     \xB3 ");  // sorted, the bar under the T piece
    EXPECT_EQ(text(8, 11, 12), "CUSTOMER.DBF");
    EXPECT_EQ(text(8, 38, 1), "\xB3");
    EXPECT_EQ(text(9, 10, 1), "\xC0");  // the box ends after the two files
    EXPECT_EQ(text(14, 55, 20), "Highlight a database");
    EXPECT_EQ(row(9).find("More"), std::string::npos);
  });
  s.key(kDown);
  s.key(kEnter);
  // The name field starts at column 34: the prompt begins at 12, is 21 characters long, and one
  // blank column follows it.
  s.at_wait([&] { EXPECT_EQ(text(17, 34, 8), "CUSTOMER") << s.dump(); });
  // Choosing in the picker only fills the field, without the extension; this further Enter accepts
  // the name.
  s.key(kEnter);
  EXPECT_EQ(ask(), "CUSTOMER");
}

TEST_F(Prompt, NoTablesShowsTheMessageAndAnUnknownNameKeepsTheFieldOpen) {
  s.key(kEnter);
  s.at_wait([&] { EXPECT_EQ(text(15, 17, 36), "No Databases in Current Directory...") << s.dump(); });
  s.key(' ');  // the message's wait
  s.keys("NOSUCH");
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(row(15).find("No Databases"), std::string::npos) << s.dump();
    EXPECT_EQ(text(17, 34, 6), "NOSUCH");
    // Only an empty name or a pattern opens the picker; a plain name that is not found leaves the
    // user in the field to correct it.
    EXPECT_EQ(row(4).find("PICK"), std::string::npos);
  });
  s.key(kEsc);
  EXPECT_EQ(ask(), std::nullopt);
}

// There are 18 tables, T10 to T26 and OTHER. The lower-case pattern matches T10 to T19, which fill
// rows 7 to 16, with the bottom of the box on row 17.
TEST_F(Prompt, APatternListsItsMatchesAndALongListShowsMore) {
  for (int i = 0; i < 17; ++i) s.make_table("T" + std::to_string(10 + i) + ".DBF", {{"A", 'C', 3, 0}}, {});
  s.make_table("OTHER.DBF", {{"A", 'C', 3, 0}}, {});
  s.keys("t1*");
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(text(7, 11, 7), "T10.DBF") << s.dump();
    EXPECT_EQ(text(16, 11, 7), "T19.DBF");  // only the ten that match
    EXPECT_EQ(text(17, 10, 1), "\xC0");
  });
  s.key(kEsc);  // Esc in the picker ends the prompt
  EXPECT_EQ(ask(), std::nullopt);

  s.key(kEnter);
  s.at_wait([&] {
    // The full list shows 15 files at a time on rows 7 to 21: OTHER, then T10 to T23. T24 to T26
    // are left below, hence the More mark in the bottom line.
    EXPECT_EQ(text(22, 10, 1), "\xC0") << s.dump();
    EXPECT_EQ(text(22, 51, 8), " More \x19 ");
    EXPECT_EQ(text(7, 11, 9), "OTHER.DBF");
    EXPECT_EQ(text(21, 11, 7), "T23.DBF");
  });
  s.key(kEsc);
  EXPECT_EQ(ask(), std::nullopt);
}

TEST_F(Prompt, ATypedNameIsFoundInTheDataDirectory) {
  std::filesystem::create_directories(s.dir().file("DATA"));
  s.make_table("DATA/STOCK.DBF", {{"A", 'C', 3, 0}}, {});
  // The answer carries this prefix in front of the upper-cased name, so the caller can open the
  // table without looking up D_DBLOC itself.
  s.rt().vars.set("D_DBLOC", Value::chr("DATA\\"));
  s.keys("stock");
  s.key(kEnter);
  EXPECT_EQ(ask(), "DATA\\STOCK");
}

// A file that exists but can't be opened as a table ends the prompt at once, unlike a missing
// name, which keeps the field open. The second ask shows that the failed open does not disturb the
// next prompt.
TEST_F(Prompt, ANameThatIsNoTableEndsThePromptWithNothing) {
  s.make_table("GOOD.DBF", {{"A", 'C', 3, 0}}, {});
  std::FILE* f = std::fopen(s.dir().file("NOTES.DBF").c_str(), "w");
  std::fputs("plain text", f);
  std::fclose(f);
  s.keys("notes");
  s.key(kEnter);
  EXPECT_EQ(ask(), std::nullopt);
  s.keys("good");
  s.key(kEnter);
  EXPECT_EQ(ask(), "GOOD");
}

TEST_F(Prompt, ConditionAndKeyChecksAcceptOnlyWhatFits) {
  make_customer();
  s.use("CUSTOMER.DBF");
  ProcFrame f(s.rt(), "TEST");
  // filt judges FILTER, while funckey and funckey1 judge KEY. An empty text passes as a condition
  // but not as a key. NAME+STR(COST) passes funckey alone, as funckey1 accepts just the bare
  // fields COST and NAME here. The memo field and the 300-character result fail all three.
  struct Case {
    const char* text;
    bool filt, funckey, funckey1;
  };
  const Case cases[] = {
      {"COST > 100", true, true, false},
      {"COST", false, true, true},
      {"NAME", false, true, true},
      {"NOSUCH > 1", false, false, false},
      {"NAME+STR(COST)", false, true, false},
      {"NOTES", false, false, false},
      {"", true, false, false},
      {"REPLICATE('X',300)", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    s.rt().vars.declare_private("FILTER", Value::chr(c.text));
    s.rt().vars.declare_private("KEY", Value::chr(c.text));
    EXPECT_EQ(utilities::filt(s.rt()), c.filt);
    // KEY is set afresh before each key check, so that neither result depends on what an earlier
    // check left in it.
    s.rt().vars.set("KEY", Value::chr(c.text));
    EXPECT_EQ(utilities::funckey(s.rt()), c.funckey);
    s.rt().vars.set("KEY", Value::chr(c.text));
    EXPECT_EQ(utilities::funckey1(s.rt()), c.funckey1);
  }
  EXPECT_TRUE(heard(121));
  EXPECT_TRUE(heard(2323));
}

}  // namespace
}  // namespace kova::test
