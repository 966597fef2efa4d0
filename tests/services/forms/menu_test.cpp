// MENU TO: the light bar and its colours, messages on the message row, wrapping,
// picking by first character, Esc, and SET KEY procedures during the wait.
#include "services/forms/menu.h"

#include <gtest/gtest.h>

#include <string>

#include "gets_fixture.h"
#include "services/keys/key_codes.h"

namespace kova {
namespace {

// Plays whole menus from a key script and compares the screen, the terminal and the returned
// choice. A test adds prompts, queues keys and checkpoints in the script, and then calls run,
// which works through that queue, so the queue must be complete before run is called. A checkpoint
// looks at the terminal while the menu waits, after the keys queued ahead of it have taken effect.
constexpr uint8_t kStd = 0x07, kEnh = 0x70;

struct MenuTest : ::testing::Test {
  test::FormHarness h;
  Menu menu;
  MenuSettings settings{true, 24, true};

  // The main menu's five prompts and messages.
  void main_menu() {
    const char* prompts[] = {"1  SHIPPING LOG   ", "2  REPORTS        ", "3  CONFIGURATION  ", "4  MISC ROUTINES  ",
                             "5  EXIT           "};
    // Each message is padded to 49 characters, so all of them centre at the same place, (80 - 49)
    // / 2 = column 15, and a new one covers the old one completely.
    const char* messages[] = {
        "Browse, View, Edit, and Maintain the Shipping Log", "    Miscellaneous Reports, Labels & Routines     ",
        "       Set Your KOVA LOG Configuration           ", "   Miscellaneous Database Management Routines    ",
        "                Exit to Dos                      "};
    for (int i = 0; i < 5; ++i) menu.prompt(h.screen, 3 + 2 * i, 2, prompts[i], messages[i]);
  }
  int run(int start, std::string_view caller = "KOVALOG") {
    return menu_to(h.screen, h.keys, menu, settings, start, caller, "OPT");
  }
  // Which prompt of the main menu shows lit, checked cell by cell.
  void expect_lit(int choice) {
    // The check runs later, inside run, so choice is captured by value; a reference would dangle
    // by then. Prompt i sits on row 1 + 2 * i, and its 18 characters span columns 2 to 19, so both
    // ends of the bar are looked at.
    h.script().at_wait([this, choice] {
      for (int i = 1; i <= 5; ++i) {
        const int row = 1 + 2 * i;
        EXPECT_EQ(h.term.cell(row, 2).attr, i == choice ? kEnh : kStd) << "prompt " << i;
        EXPECT_EQ(h.term.cell(row, 19).attr, i == choice ? kEnh : kStd) << "prompt " << i;
      }
      EXPECT_EQ(h.term.cursor_row(), 1 + 2 * choice);
    });
  }
};

TEST_F(MenuTest, PromptsShowInTheStandardColourWhenAdded) {
  main_menu();
  EXPECT_EQ(h.screen.text(5, 2, 18), "2  REPORTS        ");
  EXPECT_EQ(h.screen.cell(5, 2).attr, kStd);
}

TEST_F(MenuTest, ArrowsMoveTheBarWrapAndEnterChooses) {
  main_menu();
  expect_lit(1);
  h.script().at_wait([&] { EXPECT_EQ(h.term.text(24, 15, 49), "Browse, View, Edit, and Maintain the Shipping Log"); });
  h.script().key(key::kDown);
  expect_lit(2);
  h.script().at_wait([&] {
    EXPECT_EQ(h.term.text(24, 15, 49), "    Miscellaneous Reports, Labels & Routines     ");
    EXPECT_EQ(h.term.text(24, 0, 15), std::string(15, ' '));
  });
  // From prompt 2 the first Up reaches 1 and the second wraps to 5; Right then wraps forward to 1
  // and Left back to 5.
  h.script().keys({key::kUp, key::kUp});
  expect_lit(5);
  h.script().key(key::kRight);
  expect_lit(1);
  h.script().key(key::kLeft);
  expect_lit(5);
  h.script().key(key::kEnter);
  EXPECT_EQ(run(1), 5);
}

TEST_F(MenuTest, StartsOnTheGivenChoiceAndADigitPicksAtOnce) {
  main_menu();
  expect_lit(5);
  h.script().key('3');
  EXPECT_EQ(run(5), 3);
  // Choosing empties the prompt list, yet the chosen prompt stays lit and its message stays on the
  // screen.
  EXPECT_TRUE(menu.prompts().empty());
  EXPECT_EQ(h.screen.cell(7, 2).attr, kEnh);
  EXPECT_EQ(h.screen.text(24, 15, 49), "       Set Your KOVA LOG Configuration           ");
}

TEST_F(MenuTest, EscGivesZero) {
  main_menu();
  h.script().keys({key::kDown, key::kEsc});
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(h.keys.lastkey(), key::kEsc);
}

TEST_F(MenuTest, WithoutWrapTheEndsStopAndHomeEndJump) {
  settings.wrap = false;
  main_menu();
  h.script().key(key::kUp);
  expect_lit(1);
  h.script().key(key::kEnd);
  expect_lit(5);
  h.script().key(key::kDown);
  expect_lit(5);
  h.script().key(key::kHome);
  expect_lit(1);
  h.script().key(key::kEnter);
  EXPECT_EQ(run(1), 1);
}

TEST_F(MenuTest, FirstLetterInEitherCaseAndTheYesNoPair) {
  menu.prompt(h.screen, 10, 42, "Y");
  menu.prompt(h.screen, 10, 44, "N");
  h.script().at_wait([&] { EXPECT_EQ(h.term.cell(10, 44).attr, kEnh); });
  // The bar starts on N, so the result 1 can come only from y matching the first character of Y;
  // no Enter is queued.
  h.script().keys("xy");  // x picks nothing
  EXPECT_EQ(run(2), 1);
}

TEST_F(MenuTest, MessagesAtColumnZeroBlankTheLongerOneBefore) {
  settings.message_center = false;
  menu.prompt(h.screen, 1, 1, "A", "a long message");
  menu.prompt(h.screen, 2, 1, "B", "short");
  h.script().at_wait([&] { EXPECT_EQ(h.term.text(24, 0, 14), "a long message"); });
  h.script().key(key::kDown);
  // Fifteen columns are read because the 14-character message would otherwise leave "g message"
  // standing behind "short".
  h.script().at_wait([&] { EXPECT_EQ(h.term.text(24, 0, 15), "short          "); });
  h.script().key(key::kEnter);
  EXPECT_EQ(run(1), 2);
}

TEST_F(MenuTest, NoMessageRowLeavesTheScreenAlone) {
  // Row 0 turns messages off, so the text already on row 24 must survive the wait.
  settings.message_row = 0;
  h.screen.say(24, 0, "keep");
  menu.prompt(h.screen, 1, 1, "A", "message");
  h.script().key(key::kEnter);
  EXPECT_EQ(run(1), 1);
  EXPECT_EQ(h.screen.text(24, 0, 7), "keep   ");
}

TEST_F(MenuTest, AtMost32PromptsAndNoneReturnsZero) {
  // No key is queued here: a menu without prompts must return before it waits.
  EXPECT_EQ(run(1), 0);
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(menu.prompt(h.screen, i % 25, 0, "P"));
  EXPECT_FALSE(menu.prompt(h.screen, 0, 0, "Q"));
  EXPECT_EQ(menu.prompts().size(), 32u);
}

TEST_F(MenuTest, SetKeySeesTheCallerAndTheMenuVariable) {
  main_menu();
  std::string seen;
  h.keys.set_key(key::kF1, [&](const std::string& proc, int, const std::string& var) { seen = proc + "/" + var; });
  // The bound F1 runs its procedure and the wait goes on with the bar still on 2, which Enter then
  // picks.
  h.script().keys({key::kF1, key::kEnter});
  EXPECT_EQ(run(2), 2);
  EXPECT_EQ(seen, "KOVALOG/OPT");
}

}  // namespace
}  // namespace kova
