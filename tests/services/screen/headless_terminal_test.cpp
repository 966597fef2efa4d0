// The headless terminal with the keyboard on a virtual clock: the grid a person would
// see is drawn before every wait, only changed cells are drawn, keys come from the
// script and a script that runs out ends the run.
#include "services/screen/headless_terminal.h"

#include <gtest/gtest.h>

#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"

namespace kova {
namespace {

struct HeadlessTest : ::testing::Test {
  HeadlessTest() { term.attach(screen); }
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  Screen screen;
  HeadlessTerminal term{clock};
  Keyboard keys{term, clock};
};

TEST_F(HeadlessTest, TheScreenIsDrawnBeforeEachWaitAndCheckpointsSeeIt) {
  screen.setcolor("W+/B");
  screen.say(11, 22, "   Log Headers:");
  EXPECT_EQ(term.text(11, 22, 15), std::string(15, ' '));  // not drawn yet
  std::string seen;
  term.script().at_wait([&] { seen = term.text(11, 22, 15); });
  term.script().keys("1");
  EXPECT_EQ(keys.inkey(0), '1');
  EXPECT_EQ(seen, "   Log Headers:");
  EXPECT_EQ(term.cell(11, 25).attr, 0x1F);
  EXPECT_EQ(term.lines_utf8()[11].substr(22, 15), "   Log Headers:");
}

TEST_F(HeadlessTest, OnlyChangedCellsAreDrawn) {
  term.present();
  EXPECT_EQ(term.cells_drawn(), 2000);
  screen.say(0, 0, "abc");
  screen.say(24, 79, "z");
  term.present();
  EXPECT_EQ(term.cells_drawn(), 2004);
  term.present();
  EXPECT_EQ(term.cells_drawn(), 2004);
  EXPECT_EQ(term.text(24, 79, 1), "z");
}

TEST_F(HeadlessTest, CursorShowsWhereTheScreenLeftItAndHides) {
  screen.say(5, 10, "name");
  screen.set_cursor(false);
  term.present();
  EXPECT_FALSE(term.cursor_visible());
  screen.set_cursor(true);
  screen.say(3, 78, "long text");
  term.present();
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 3);
  EXPECT_EQ(term.cursor_col(), 79);  // kept on the screen
}

TEST_F(HeadlessTest, AnEmptyScriptEndsAWaitingRun) {
  term.script().keys({key::kF1});
  EXPECT_EQ(keys.inkey(0), key::kF1);
  EXPECT_THROW(keys.wait_key("MENU", ""), InputEnded);
}

}  // namespace
}  // namespace kova
