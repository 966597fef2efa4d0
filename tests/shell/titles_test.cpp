// The title screens on the virtual clock: LOGO rising into its box and discarding
// keys, CARTOON's truck driving when the seconds end in 1, F_EXIT's three answers,
// the artwork's sizes and characters, CENTER1 and FP.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "services/keys/key_codes.h"
#include "services/value/error.h"
#include "shell/artwork.h"
#include "shell/cartoon.h"
#include "shell/colorset.h"
#include "shell/f_exit.h"
#include "shell/helpers_screen.h"
#include "shell/logo.h"
#include "shell/settings.h"
#include "shell_fixture.h"
#include "support/session/session.h"

namespace kova::shell {
namespace {

using test::attr_of;
using test::attr_of_var;

// Fixture for a runtime with the public variables declared and colorset run over them, so that
// attr_of_var finds the colour strings the screens use. rt refers into s, so s is declared first.
// The start time is a parameter because cartoon decides by the seconds of the clock.
struct Titles : ::testing::Test {
  test::Session s;
  Runtime& rt = s.rt();
  explicit Titles(LocalTime start = {2024, 3, 15, 14, 5, 9, 0}) : s(start) {
    public_vars(rt);
    rt.vars.set("D_INTEN", Value::logic(true));
    colorset(rt, false);
  }
  uint8_t ch(int row, int col) { return rt.screen.cell(row, col).ch; }
  uint8_t attr(int row, int col) { return rt.screen.cell(row, col).attr; }
};

// The script runs in the order it is queued: 400 ms pass in the first wait, the checks run, then k
// arrives. It has to be queued before logo is called, because the call returns after all its waits
// are over.
TEST_F(Titles, LogoTextRisesIntoTheBoxAndKeysAreDiscarded) {
  rt.keys.keyboard("zz");
  s.burst("abc");  // typed before the title: thrown away with the first line
  s.script().pause_ms(400);
  s.at_wait([&] {  // the first page's wait
    // Artwork line i lands on row 5 + i from column 2: page[12] on row 17, page[15] on row 20. The
    // box corner sits one row and one column outside, at 4,1.
    const auto page = artwork::logo_first_page();
    EXPECT_EQ(s.screen_text(5, 2, 72), page[0]);
    EXPECT_EQ(s.screen_text(17, 2, 72), page[12]);
    EXPECT_EQ(s.screen_text(20, 2, 20), page[15].substr(0, 20));
    EXPECT_EQ(ch(4, 1), 0xC9);
    EXPECT_EQ(attr(4, 1), attr_of("B+/B"));
    EXPECT_EQ(attr(20, 2), attr_of("W+/B"));
    EXPECT_FALSE(rt.screen.cursor_on());
  });
  s.keys("k");  // shortens that wait
  const int64_t start = s.clock().ticks_ms();
  logo(rt);

  // k ends the first wait at 400 ms and 1000 ms follow. Had zz or abc survived, they would have
  // ended that wait sooner and the sum would be smaller.
  EXPECT_EQ(s.clock().ticks_ms() - start, 400 + 1000);
  EXPECT_EQ(rt.keys.lastkey(), 'k');
  EXPECT_EQ(rt.keys.inkey(), 0);
  const auto maker = artwork::logo_maker_page();
  EXPECT_EQ(s.screen_text(5, 2, 75), maker[0]);
  EXPECT_EQ(s.screen_text(20, 2, 75), maker[15]);
  // Row 11, column 58 is maker[6][56] on the screen (5 + 6, 2 + 56), a cell the artwork leaves
  // blank for this mark.
  EXPECT_EQ(ch(11, 58), 0xFE);
  EXPECT_EQ(attr(11, 58), attr_of("R+*/N"));
  EXPECT_EQ(s.screen_text(24, 0, 80), std::string(80, ' '));
  EXPECT_TRUE(rt.screen.cursor_on());
  EXPECT_EQ(rt.screen.attr(ColorSlot::Standard), attr_of("W/N"));
}

TEST_F(Titles, ArtworkKeepsItsSizesAndBlockCharacters) {
  const std::set<char> blocks = {'\xDB', '\xDC', '\xDF', '\xB0', ' '};
  // Checks both ways: no character outside the allowed set, and each of the four main blocks used
  // somewhere in the rows. A wrong row count leaves the lambda, not the test, so the later checks
  // still run.
  auto check = [&](const std::vector<std::string>& rows, size_t count, size_t width, const std::set<char>& allowed) {
    ASSERT_EQ(rows.size(), count);
    std::set<char> used;
    for (const std::string& row : rows) {
      EXPECT_EQ(row.size(), width);
      for (char c : row) {
        // Going through unsigned char prints the character's code, 219 for \xDB, where a signed
        // char would give -37.
        EXPECT_TRUE(allowed.count(c)) << static_cast<int>(static_cast<unsigned char>(c));
        used.insert(c);
      }
    }
    for (char c : {'\xDB', '\xDC', '\xDF', '\xB0'})
      EXPECT_TRUE(used.count(c)) << static_cast<int>(static_cast<unsigned char>(c));
  };
  check(artwork::product_word(), 6, 32, blocks);
  const auto words = artwork::shipping_log();
  ASSERT_EQ(words.size(), 5u);
  for (const std::string& row : words) EXPECT_EQ(row.size(), 65u);

  auto page = artwork::logo_first_page();
  ASSERT_EQ(page.size(), 16u);
  std::set<char> banner_blocks = blocks;
  // The banner may also hold \xB1 but need not: it joins the allowed set, not the list of blocks
  // that must appear.
  banner_blocks.insert('\xB1');
  check(std::vector<std::string>(page.begin(), page.begin() + 13), 13, 72, banner_blocks);
  EXPECT_EQ(page[13].find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(page[14], "");
  EXPECT_NE(page[15].find("KOVA LOG"), std::string::npos);

  const auto maker = artwork::logo_maker_page();
  ASSERT_EQ(maker.size(), 16u);
  for (const std::string& line : maker) EXPECT_EQ(line.size(), 75u);
  EXPECT_EQ(maker[6][56], ' ');  // where LOGO blinks its mark
}

// The last digit decides, not any 1 in the seconds: 10 must stay quiet too. An unmoved clock and
// an unread x show that cartoon returns before its first wait.
TEST_F(Titles, CartoonRunsOnlyWhenTheSecondsEndInOne) {
  for (int second : {9, 10, 20, 59}) {
    // The start time is fixed when a session is built, so every second needs a session of its own.
    test::Session quiet({2024, 3, 15, 14, 5, second, 0});
    quiet.keys("x");
    const int64_t start = quiet.clock().ticks_ms();
    EXPECT_EQ(cartoon(quiet.rt()), "");
    EXPECT_EQ(quiet.clock().ticks_ms(), start) << second;
    EXPECT_EQ(quiet.rt().keys.inkey(), 'x');  // nothing consumed
  }
}

struct TruckTitles : Titles {
  TruckTitles() : Titles({2024, 3, 15, 14, 5, 41, 0}) {}
};

TEST_F(TruckTitles, TheTruckDrivesRightConsumingKeysAndVanishes) {
  // Text on the row just above the truck's three rows, to show later that the erasing stays within
  // rows 21 to 23.
  rt.screen.say(20, 0, "ABOVE");
  s.script().pause_ms(25);
  s.at_wait([&] {  // the first of the sixty waits
    EXPECT_EQ(s.screen_text(21, 1, 18), "\xDA" + std::string(12, '\xC4') + "\xBF\xDA\xC2\xC4\xBF");
    EXPECT_EQ(s.screen_text(22, 2, 10), " KOVA LOG ");
    EXPECT_EQ(s.screen_text(23, 1, 19), "\xC0\xC4ooo\xC4\xC4\xC4\xC4\xC4\xC4\xD9\xC0ooo\xC4o\xD9");
    EXPECT_EQ(attr(21, 1), attr_of_var(rt, "GREEN"));
    EXPECT_EQ(attr(22, 2), attr_of_var(rt, "INVERSE2"));
    // Colours change within row 23: the o at column 3 and the one at column 18 are WHITE, while
    // the line at column 6 is GREEN like the top.
    EXPECT_EQ(attr(23, 3), attr_of_var(rt, "WHITE"));
    EXPECT_EQ(attr(23, 18), attr_of_var(rt, "WHITE"));
    EXPECT_EQ(attr(23, 6), attr_of_var(rt, "GREEN"));
  });
  // The first check came at 25 ms. These 500 ms lead to 525 ms, the middle of the eleventh 50 ms
  // wait (500 to 550), so a slip of a few milliseconds cannot hit a neighbouring wait.
  s.script().pause_ms(25 + 9 * 50 + 25);
  s.at_wait([&] {  // the eleventh: moved ten columns, nothing left behind
    EXPECT_EQ(s.screen_text(22, 12, 10), " KOVA LOG ");
    // The truck's left edge has gone from column 1 to 11, so columns 0 to 10 must be blank: each
    // step has to erase the column it leaves.
    EXPECT_EQ(s.screen_text(22, 0, 11), std::string(11, ' '));
    EXPECT_EQ(attr(22, 12), attr_of_var(rt, "INVERSE2"));
  });
  s.keys("xy");  // each ends one wait early
  const int64_t start = s.clock().ticks_ms();
  EXPECT_EQ(cartoon(rt), "");

  // x arrives in the middle of the eleventh wait and saves 25 ms; y is already there when the
  // twelfth begins and saves all 50. That leaves 3000 - 75 = 2925 ms.
  EXPECT_EQ(s.clock().ticks_ms() - start, 60 * 50 - 50 - 25);
  EXPECT_EQ(rt.keys.inkey(), 0);
  for (int row = 21; row <= 23; ++row) EXPECT_EQ(s.screen_text(row, 0, 80), std::string(80, ' ')) << row;
  EXPECT_EQ(s.screen_text(20, 0, 5), "ABOVE");
}

// Sets up what F_EXIT must undo or keep: a start screen saved in FIRSTSCRN, a different main
// screen and an open table in area 1. The save must come before the clear, or FIRSTSCRN would hold
// the wrong picture.
struct ExitTitles : Titles {
  ExitTitles() {
    rt.screen.say(5, 0, "C:\\>KOVALOG");
    rt.vars.declare_private("FIRSTSCRN", Value::chr(rt.screen.save()));
    rt.screen.clear();
    rt.screen.say(10, 30, "MAIN SCREEN MAIN SCREEN");
    // Stands in for M_SET_OFF and counts its calls: one after Y, none after a refusal.
    rt.funcs.add_program("M_SET_OFF", [this](ExprContext&, std::span<const Value>) {
      ++mouse_offs;
      return Value::num(0);
    });
    s.make_table("LOG.DBF", {{"LOG", 'N', 6, 0}}, {});
    s.use("LOG.DBF");
  }
  int mouse_offs = 0;
};

TEST_F(ExitTitles, YesEndsTheProgramOnTheStartScreen) {
  s.at_wait([&] {
    EXPECT_EQ(ch(7, 32), 0xC9);
    // Three frames lie inside one another, each starting one row down and one column in: RED at
    // 7,32, WHITE at 8,33, BLUE at 9,34.
    EXPECT_EQ(attr(7, 32), attr_of_var(rt, "RED"));
    EXPECT_EQ(attr(8, 33), attr_of_var(rt, "WHITE"));
    EXPECT_EQ(attr(9, 34), attr_of_var(rt, "BLUE"));
    EXPECT_EQ(s.screen_text(10, 35, 11), "QUIT? (Y/N)");
    // The prompt starts at column 35, which puts the question mark at 39, Y at 42 and N at 44; the
    // question mark alone is checked for the blinking colour.
    EXPECT_EQ(attr(10, 39), attr_of_var(rt, "RBLINK"));
    EXPECT_EQ(attr(10, 35), attr_of_var(rt, "WHITE"));
    // The highlight starts on N, in WHITE's enhanced colour.
    EXPECT_EQ(attr(10, 44), attr_of("n/w"));
    EXPECT_EQ(attr(10, 42), attr_of_var(rt, "WHITE"));
  });
  s.keys("y");
  // After Y, f_exit leaves by throwing Quit, so the checks on what it closed and restored stand
  // behind the catch.
  try {
    f_exit(rt);
    FAIL() << "F_EXIT returned after Y";
  } catch (const Quit& q) {
    EXPECT_EQ(q.code, 0);
  }
  EXPECT_EQ(mouse_offs, 1);
  EXPECT_FALSE(rt.db.used(1));
  EXPECT_TRUE(rt.screen.cursor_on());
  // The start screen is back, moved up a row by the closing new line on row 24.
  EXPECT_EQ(s.screen_text(4, 0, 11), "C:\\>KOVALOG");
  EXPECT_EQ(s.screen_text(10, 30, 23), std::string(23, ' '));
  EXPECT_EQ(rt.screen.attr(ColorSlot::Standard), attr_of_var(rt, "WHITE"));
}

TEST_F(ExitTitles, NoOrEscPutTheScreenBack) {
  // Enter counts as No because the highlight starts on N. The braces make the letters int, so that
  // the list has one type with the key codes. All four rounds share one runtime, so a refusal must
  // leave the next call a complete screen and an open table.
  for (int key : {int{'N'}, int{'n'}, key::kEsc, key::kEnter}) {
    const std::string before = rt.screen.save();
    s.key(key);
    EXPECT_EQ(f_exit(rt), "") << key;
    EXPECT_EQ(rt.screen.save(), before) << key;
    EXPECT_TRUE(rt.db.used(1));
  }
  EXPECT_EQ(mouse_offs, 0);
}

// The start column is (80 - length) / 2 rounded down: 38 for both 3 and 4 characters, 0 for 80.
// With 82 it is -1, so the y falls off the left edge and one z off the right.
TEST_F(Titles, Center1AndFp) {
  rt.screen.setcolor("W/N");
  center1(rt, "abc", 1);
  center1(rt, "abcd", 2);
  center1(rt, std::string(80, 'x'), 3);
  center1(rt, "y" + std::string(81, 'z'), 4);  // starts one column left of the screen
  EXPECT_EQ(s.screen_text(1, 38, 3), "abc");
  EXPECT_EQ(s.screen_text(2, 38, 4), "abcd");
  EXPECT_EQ(s.screen_text(3, 0, 80), std::string(80, 'x'));
  EXPECT_EQ(s.screen_text(4, 0, 80), std::string(80, 'z'));

  // fp takes no arguments but finds I, J and XTEMP2 by name, so they are declared as privates in a
  // frame before the call. Row 4 is still full of z, so the 12 found there was written by fp.
  ProcFrame f(rt, "HEADSCRN");
  rt.vars.declare_private("I", Value::num(2));
  rt.vars.declare_private("J", Value::num(3));
  rt.vars.declare_private("XTEMP2", Value::chr("12"));
  fp(rt);
  EXPECT_EQ(s.screen_text(4, 68, 2), "12");
  EXPECT_EQ(attr(4, 68), attr_of_var(rt, "YELLOW"));
  EXPECT_EQ(rt.screen.attr(ColorSlot::Standard), attr_of_var(rt, "INVERSE"));
}

}  // namespace
}  // namespace kova::shell
