// The cell grid: SAY with cutting at every edge, clearing, boxes, scrolling, saving
// and restoring images, console output and the damage record.
#include "services/screen/screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "services/screen/cp437.h"
#include "services/value/value.h"

namespace kova {
namespace {

// Each test builds its own Screen, draws through its public calls and reads the grid back, so no
// state passes between tests. Within a test the steps build on each other: later calls find the
// cells, colour and cursor that earlier ones left. Cells hold one code page 437 byte per
// character, which the row helpers turn into UTF-8 so that box glyphs compare with readable
// literals.
std::string blank(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string row_text(const Screen& s, int row) { return cp437::to_utf8(s.line(row)); }
// The first n characters of a row, as UTF-8.
std::string row_head(const Screen& s, int row, int n) { return cp437::to_utf8(s.text(row, 0, n)); }

TEST(Screen, StartsBlankInWhiteOnBlackWithTheCursorHome) {
  Screen s;
  for (const auto& line : s.lines_utf8()) EXPECT_EQ(line, blank(80));
  EXPECT_EQ(s.cell(12, 40), (Cell{' ', 0x07}));
  EXPECT_EQ(s.row(), 0);
  EXPECT_EQ(s.col(), 0);
  EXPECT_TRUE(s.cursor_on());
}

TEST(Screen, SayWritesInTheStandardColourAndMovesTheCursorAfterTheText) {
  Screen s;
  s.setcolor("GR+/B,N/W");
  s.say(11, 25, "Log Headers:");
  EXPECT_EQ(s.text(11, 22, 15), "   Log Headers:");
  // The pair before the comma is the one SAY uses: background 1 in the high four bits, foreground
  // 14 in the low four, hence 0x1E. The cell to the left keeps 0x07.
  EXPECT_EQ(s.cell(11, 25).attr, 0x1E);
  EXPECT_EQ(s.cell(11, 24).attr, 0x07);
  EXPECT_EQ(s.row(), 11);
  EXPECT_EQ(s.col(), 37);
}

TEST(Screen, SayIsCutAtEveryEdgeAndNeverFails) {
  Screen s;
  s.say(0, 75, "ABCDEFGHIJ");
  EXPECT_EQ(row_text(s, 0), blank(75) + "ABCDE");
  EXPECT_EQ(row_head(s, 1, 5), blank(5));  // nothing wraps
  // Columns -3 to -1 swallow "abc", so "d" lands in column 0. The cursor counts the cut characters
  // too: -3 + 6 = 3.
  s.say(2, -3, "abcdef");
  EXPECT_EQ(row_head(s, 2, 4), "def ");
  EXPECT_EQ(s.col(), 3);
  s.say(3, -10, "short");
  EXPECT_EQ(row_text(s, 3), blank(80));
  const int rows[] = {-1, 25, INT_MIN, INT_MAX};
  for (int r : rows) s.say(r, 0, "x");
  s.say(4, INT_MAX, "x");
  s.say(4, INT_MIN, "x");
  // The cursor column follows the text even far off screen, and at the upper end it stops at
  // INT_MAX instead of overflowing.
  EXPECT_EQ(s.col(), INT_MIN + 1);
  s.say(5, INT_MAX - 1, "xyz");
  EXPECT_EQ(s.col(), INT_MAX);
  // Row 2 is left out because it still holds "def"; the other rows must show no trace of the
  // off-screen calls.
  for (int r = 1; r < 25; ++r)
    if (r != 2) {
      EXPECT_EQ(row_text(s, r), blank(80)) << r;
    }
}

TEST(Screen, SayOfAValueUsesThePictureOrTheSayForm) {
  Screen s;
  s.say(1, 0, Value::num(1234, 0), "999,999,999");
  EXPECT_EQ(s.text(1, 0, 11), "      1,234");
  s.say(2, 0, Value::logic(true));
  EXPECT_EQ(s.text(2, 0, 2), "T ");
  s.say(3, 0, Value::chr("abc"), "@!");
  EXPECT_EQ(s.text(3, 0, 4), "ABC ");
}

TEST(Screen, ClearingUsesTheStandardColour) {
  Screen s;
  for (int r = 0; r < 25; ++r) s.say(r, 0, std::string(80, '#'));
  s.setcolor("W/B");
  s.clear_to_end_of_row(3, 70);
  EXPECT_EQ(row_text(s, 3), std::string(70, '#') + blank(10));
  EXPECT_EQ(s.cell(3, 79).attr, 0x17);
  EXPECT_EQ(s.cell(3, 69).attr, 0x07);
  // Both corners are inclusive: columns 5 to 7 give three blanks, and row 13 stays untouched. The
  // cursor moves to the top left corner.
  s.clear_rect(10, 5, 12, 7);
  EXPECT_EQ(row_head(s, 11, 10), "#####   ##");
  EXPECT_EQ(row_head(s, 13, 10), "##########");
  EXPECT_EQ(s.row(), 10);
  EXPECT_EQ(s.col(), 5);
  s.clear_rect(24, 78, 30, 200);  // partly off screen
  EXPECT_EQ(s.text(24, 76, 4), "##  ");
  s.clear();
  for (const auto& line : s.lines_utf8()) EXPECT_EQ(line, blank(80));
  EXPECT_EQ(s.cell(24, 79).attr, 0x17);
}

TEST(Screen, BoxesSingleDoubleAndFromAFrameString) {
  Screen s;
  s.box(1, 2, 4, 8);
  EXPECT_EQ(row_head(s, 1, 9), "  ┌─────┐");
  EXPECT_EQ(row_head(s, 2, 9), "  │     │");
  EXPECT_EQ(row_head(s, 4, 9), "  └─────┘");
  s.box(10, 8, 6, 0, BoxLine::Double);  // corners in either order
  EXPECT_EQ(row_head(s, 6, 9), "╔═══════╗");
  EXPECT_EQ(row_head(s, 8, 9), "║       ║");
  EXPECT_EQ(row_head(s, 10, 9), "╚═══════╝");
  // The frame string runs clockwise from the top left corner: 1 corner, 2 top, 3 corner, 4 right,
  // 5 corner, 6 bottom, 7 corner, 8 left. The ninth character fills the inside.
  s.box(12, 0, 14, 4, "12345678.");
  EXPECT_EQ(row_head(s, 12, 5), "12223");
  EXPECT_EQ(row_head(s, 13, 5), "8...4");
  EXPECT_EQ(row_head(s, 14, 5), "76665");
  // A box one row high becomes a plain horizontal line without corners; one column wide, a
  // vertical line.
  s.box(16, 0, 16, 3);
  EXPECT_EQ(row_head(s, 16, 5), "──── ");
  s.box(17, 1, 19, 1, BoxLine::Double);
  EXPECT_EQ(row_head(s, 18, 3), " ║ ");
}

TEST(Screen, BoxesReachingPastTheScreenAreCut) {
  Screen s;
  s.box(-3, 75, 2, 200);
  EXPECT_EQ(cp437::to_utf8(s.text(0, 74, 6)), " │    ");
  EXPECT_EQ(cp437::to_utf8(s.text(2, 74, 6)), " └────");
  // Nothing checks this drawing directly: the call must simply come back, whatever the extent of
  // the corners.
  s.box(INT_MIN, INT_MIN, INT_MAX, INT_MAX, BoxLine::Double);
  s.box(20, 10, 20, INT_MAX, "ab");  // a short frame string: missing parts are blanks
  EXPECT_EQ(cp437::to_utf8(s.text(20, 8, 4)), "  bb");
}

TEST(Screen, ScrollMovesRowsUpOrDownAndZeroClears) {
  Screen s;
  for (int r = 0; r < 6; ++r) s.say(r, 0, std::string(6, static_cast<char>('a' + r)));
  // A positive count moves rows up, and only inside columns 1 to 3: row 1 keeps its outer "b"s
  // around the "ccc" from row 2, and row 4 gets blanks in the middle.
  s.scroll(1, 1, 4, 3, 1);
  EXPECT_EQ(s.text(1, 0, 6), "bcccbb");
  EXPECT_EQ(s.text(3, 0, 6), "deeedd");
  EXPECT_EQ(s.text(4, 0, 6), "e   ee");
  s.scroll(0, 0, 5, 5, -2);
  EXPECT_EQ(s.text(0, 0, 6), "      ");
  EXPECT_EQ(s.text(2, 0, 6), "aaaaaa");
  s.scroll(0, 0, 5, 5, 0);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(s.text(r, 0, 6), blank(6));
  s.say(7, 0, "keep");
  s.scroll(7, 0, 7, 79, 5);  // more than the height: cleared
  EXPECT_EQ(s.text(7, 0, 4), blank(4));
  s.scroll(30, 0, 40, 79, 1);  // nothing on screen: nothing happens
}

TEST(Screen, SaveAndRestoreGiveBackCharactersAndColoursExactly) {
  Screen s;
  for (int r = 0; r < 25; ++r) {
    // The pattern runs through all 256 character values, zero included, so an image must be
    // handled by length and not as a terminated string.
    for (int c = 0; c < 80; ++c)
      s.set_cell(r, c, Cell{static_cast<uint8_t>((r * 80 + c) % 256), static_cast<uint8_t>((r * 7 + c) % 256)});
  }
  const std::string whole = s.save();
  ASSERT_EQ(whole.size(), 4000u);
  const std::string part = s.save(5, 10, 9, 29);
  // Five rows of 20 cells, two bytes each: the character first, then its attribute.
  ASSERT_EQ(part.size(), 5u * 20 * 2);
  EXPECT_EQ(static_cast<uint8_t>(part[0]), s.cell(5, 10).ch);
  EXPECT_EQ(static_cast<uint8_t>(part[1]), s.cell(5, 10).attr);
  s.clear_rect(0, 0, 24, 79);
  s.restore(5, 10, 9, 29, part);
  EXPECT_EQ(s.cell(9, 29), (Cell{static_cast<uint8_t>((9 * 80 + 29) % 256), static_cast<uint8_t>((9 * 7 + 29) % 256)}));
  EXPECT_EQ(s.cell(9, 30), (Cell{' ', 0x07}));
  s.restore(whole);
  EXPECT_EQ(s.save(), whole);
}

TEST(Screen, DamagedImagesRestoreWhatTheyHoldAndNoMore) {
  Screen s;
  // The literal is split because a hex escape would swallow a following "B" or "C" as another
  // digit. The last "C" has no attribute byte, so it is dropped.
  s.restore(0, 0, 1, 79,
            std::string("A\x1f"
                        "B\x2f"
                        "C",
                        5));  // odd length: two cells
  EXPECT_EQ(s.text(0, 0, 3), "AB ");
  EXPECT_EQ(s.cell(0, 1).attr, 0x2F);
  s.restore(3, 0, 3, 1, std::string(100, 'Z'));  // too long: only the rectangle
  EXPECT_EQ(s.text(3, 0, 3), "ZZ ");
  s.restore(0, 0, 24, 79, "");
  EXPECT_EQ(s.save(-5, -5, -1, -1), "");
  EXPECT_EQ(s.save(24, 79, 30, 90).size(), 2u);
}

TEST(Screen, ConsoleOutputWrapsAndScrollsTheWholeScreen) {
  Screen s;
  s.set_pos(23, 0);
  s.console_write("first\r\nsecond");
  EXPECT_EQ(s.text(24, 0, 6), "second");
  // The line feed on the last row scrolls once, and the wrap after 80 characters scrolls again, so
  // "first" climbs from row 23 to row 21 and five characters remain on row 24.
  s.console_write("\r\n" + std::string(85, 'x'));
  EXPECT_EQ(s.text(21, 0, 6), "first ");
  EXPECT_EQ(s.text(22, 0, 6), "second");
  EXPECT_EQ(s.text(23, 0, 80), std::string(80, 'x'));
  EXPECT_EQ(s.text(24, 0, 6), "xxxxx ");
  s.console_write("\b\bY\a");
  EXPECT_EQ(s.text(24, 0, 6), "xxxYx ");  // a backspace moves, it does not erase
  EXPECT_EQ(s.col(), 4);
  s.console_write(std::string("\x01\x1b", 2));  // control bytes are cells, not controls
  EXPECT_EQ(s.cell(24, 4).ch, 1);
  EXPECT_EQ(s.cell(24, 5).ch, 27);
}

TEST(Screen, DamageRecordsOnlyCellsThatChanged) {
  Screen s;
  // Taking the damage also resets it, so the checks below see only what is written from here on.
  EXPECT_TRUE(s.take_damage().any());  // a new screen must be drawn whole
  EXPECT_FALSE(s.damaged());
  s.say(3, 10, "abc");
  s.say(3, 40, "d");
  s.say(7, 0, " ");  // the same blank that was there
  Damage d = s.take_damage();
  EXPECT_EQ(d.rows[3].first, 10);
  // Each row keeps one span whose end is exclusive: "abc" and the "d" in column 40 merge into 10
  // to 41, including the unchanged cells between them.
  EXPECT_EQ(d.rows[3].last, 41);
  EXPECT_TRUE(d.rows[7].empty());
  for (int r = 0; r < 25; ++r)
    if (r != 3) {
      EXPECT_TRUE(d.rows[static_cast<size_t>(r)].empty()) << r;
    }
  std::string image = s.save();
  // Restoring an identical image changes no cell and so must leave no damage.
  s.restore(image);
  EXPECT_FALSE(s.damaged());
}

}  // namespace
}  // namespace kova
