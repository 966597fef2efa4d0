// The memo editor through a headless screen and key scripts: typing and wrapping,
// saving and abandoning, the editing keys, view mode, the user function, bound keys
// that type a file in, and a large text.
#include "services/forms/memoedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/headless_terminal.h"
#include "services/screen/screen.h"

namespace kova {
namespace {

using key::kCtrlT;
using key::kCtrlW;
using key::kCtrlY;

// The members are built in the order they are declared: the terminal needs the clock, and the
// keyboard and the script reference need the terminal. `shown` reads the terminal rather than the
// Screen, so it checks what has actually reached the display.
struct MemoeditTest : ::testing::Test {
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  HeadlessTerminal term{clock};
  Screen screen;
  Keyboard keys{term, clock};
  ScriptedKeys& script = term.script();

  MemoeditTest() { term.attach(screen); }
  std::string shown(int row, int col, int len) const { return term.text(row, col, len); }
  // A window of rows 5..9, columns 10..29: 20 wide, lines of 19 characters.
  MemoeditResult edit(std::string_view text, const MemoeditOptions& opt = {}) {
    return memoedit(screen, keys, text, 5, 10, 9, 29, opt);
  }
};

// "The quick brown fox" is exactly 19 characters, so its blank hangs in the 20th cell and "jumps"
// starts the next row. After "dog" the cursor is at column 10 + 3 = 13. Those wraps belong to the
// display only: the saved text has a single CR LF, from the CR that was typed.
TEST_F(MemoeditTest, TypedTextWrapsAtWordsAndCtrlWReturnsItWithCrLf) {
  script.keys("The quick brown fox jumps over the lazy dog");
  script.at_wait([&] {
    EXPECT_EQ(shown(5, 10, 20), "The quick brown fox ");
    EXPECT_EQ(shown(6, 10, 20), "jumps over the lazy ");
    EXPECT_EQ(shown(7, 10, 20), "dog                 ");
    EXPECT_EQ(term.cursor_row(), 7);
    EXPECT_EQ(term.cursor_col(), 13);
  });
  script.keys("\rend");
  script.key(kCtrlW);
  const auto r = edit("");
  EXPECT_EQ(r.text, "The quick brown fox jumps over the lazy dog\r\nend");
  EXPECT_EQ(r.exit_key, kCtrlW);
  EXPECT_TRUE(r.changed);
}

// The text mixes an 8D LF pair with a lone LF. Both start a new row, and once the text has been
// changed both are saved as CR LF.
TEST_F(MemoeditTest, SoftBreaksReadShowAsLineBreaks) {
  script.at_wait([&] {
    EXPECT_EQ(shown(5, 10, 5), "one  ");
    EXPECT_EQ(shown(6, 10, 5), "two  ");
    EXPECT_EQ(shown(7, 10, 5), "three");
  });
  script.keys({key::kEnd, '!', kCtrlW});
  EXPECT_EQ(edit("one\x8D\ntwo\nthree").text, "one!\r\ntwo\r\nthree");
}

TEST_F(MemoeditTest, EscWithoutChangesReturnsAtOnceAndAfterChangesAsks) {
  script.keys({key::kRight, key::kEsc});
  auto r = edit("keep\r\nme");
  EXPECT_EQ(r.text, "keep\r\nme");
  EXPECT_EQ(r.exit_key, key::kEsc);
  // No key is left over and none was missing, so Esc ended the edit without asking a question that
  // would need an answer.
  EXPECT_TRUE(script.exhausted());

  // Puts known text where the question will appear, so that the check after the 'n' can prove the
  // row was restored.
  screen.say(0, 60, "scoreboard row");
  script.keys({'x', key::kEsc});
  script.at_wait([&] { EXPECT_EQ(shown(0, 60, 12), "Abort Edit? "); });
  script.key('n');  // goes on editing
  script.at_wait([&] {
    EXPECT_EQ(shown(0, 60, 14), "scoreboard row");
    EXPECT_EQ(shown(5, 10, 5), "xeep ");
  });
  // The answer is taken in upper case as well. The x typed earlier is dropped with the edit, which
  // is why the original text comes back and `changed` is false.
  script.keys({key::kEsc, 'Y'});
  r = edit("keep\r\nme");
  EXPECT_EQ(r.text, "keep\r\nme");
  EXPECT_EQ(r.exit_key, key::kEsc);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(keys.lastkey(), key::kEsc);  // not the 'Y' that answered the question

  // Abandoned through the user function (27 as its answer): LASTKEY is Esc as well.
  MemoeditOptions opt;
  // The answer 27 is given only for F10 after a change, which the 'z' has made. Esc by this route
  // still asks its question, and the 'y' in the script answers it.
  opt.user_function = [&](int mode, int, int) {
    return Value::num(mode == memoedit_mode::kKeyChanged && keys.lastkey() == key::function_key(10) ? 27 : 0);
  };
  script.keys({'z', key::function_key(10), 'y'});
  r = edit("keep", opt);
  EXPECT_EQ(r.exit_key, key::kEsc);
  EXPECT_EQ(keys.lastkey(), key::kEsc);
}

// Every case is a fresh edit with default options, so it starts in overwrite mode even when the
// case before it left insert mode on. Cases that insert begin with Ins for that reason.
TEST_F(MemoeditTest, EditingKeys) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> keys;
    std::string expected;
  };
  const int ins = key::kIns, bs = key::kBackspace, del = key::kDel, down = key::kDown, up = key::kUp;
  // Some traces: for Tab, the cursor is at column 1 and three blanks bring it to the stop at
  // column 4, where x goes in before the b. For Up and Down, column 6 is kept across the
  // two-character line, so the ! lands after the 6 of the last line. In the CR LF case, 13 and 10
  // together make one break, while the 10 after the b makes one by itself.
  const Case cases[] = {
      {"overwrite by default", "abcd", {'X', 'Y'}, "XYcd"},
      {"Ins inserts", "abcd", {ins, 'X', ins, 'Y'}, "XYbcd"},
      {"Enter splits", "abcd", {key::kRight, key::kRight, key::kEnter}, "ab\r\ncd"},
      {"Backspace joins lines", "ab\r\ncd", {down, bs}, "abcd"},
      {"Backspace deletes left", "abcd", {key::kEnd, bs, bs}, "ab"},
      {"Del deletes and joins", "ab\r\ncd", {del, key::kEnd, del}, "bcd"},
      {"Ctrl-Y deletes the line", "one\r\ntwo\r\nthree", {down, kCtrlY}, "one\r\nthree"},
      {"Ctrl-T deletes a word", "alpha beta gamma", {key::kCtrlRight, kCtrlT}, "alpha gamma"},
      {"Ctrl-Left goes a word back", "alpha beta", {key::kEnd, key::kCtrlLeft, 'B'}, "alpha Beta"},
      {"Tab inserts blanks to the stop", "ab", {ins, key::kRight, key::kTab, 'x'}, "a   xb"},
      {"Up and Down keep the column",
       "abcdef\r\nxy\r\n123456",
       {key::kEnd, down, down, ins, '!', up, up, '?'},
       "abcdef?\r\nxy\r\n123456!"},
      {"CR LF typed in makes one break", "", {ins, 'a', 13, 10, 'b', 10, 'c'}, "a\r\nb\r\nc"},
      {"Ctrl-Home goes to the window's top left", "abc\r\ndef", {down, key::kEnd, key::kCtrlHome, 'X'}, "Xbc\r\ndef"},
      // End stops on the blank hanging at the margin; the X pushes "ddddX" down a line.
      {"Home and End of a wrapped line",
       "aaaa bbbb cccc dddd eeee",
       {ins, key::kEnd, 'X', key::kHome, 'Y'},
       "aaaa bbbb cccc YddddX eeee"},
      {"Ctrl-PgDn and Ctrl-PgUp", "one\r\ntwo", {key::kCtrlPgDn, ins, 'Z', key::kCtrlPgUp, 'A'}, "Aone\r\ntwoZ"},
  };
  for (const auto& c : cases) {
    for (int k : c.keys) script.key(k);
    script.key(kCtrlW);
    EXPECT_EQ(edit(c.text).text, c.expected) << c.name;
  }
}

// The flag is read at the start and written back. X is inserted, giving Xab; Ins turns the mode
// off, and Y then overwrites the a.
TEST_F(MemoeditTest, InsertModeIsSharedWithTheCaller) {
  bool insert = true;
  MemoeditOptions opt;
  opt.insert_mode = &insert;
  script.keys({'X', key::kIns, 'Y', kCtrlW});
  EXPECT_EQ(edit("ab", opt).text, "XYb");
  EXPECT_FALSE(insert);
}

// The four editing keys come first and must leave no trace, then Down must still reach the second
// line at row 6.
TEST_F(MemoeditTest, ViewOnlyMovesButNeverChanges) {
  MemoeditOptions opt;
  opt.edit = false;
  script.keys({'x', key::kDel, kCtrlY, key::kEnter, key::kDown});
  script.at_wait([&] { EXPECT_EQ(term.cursor_row(), 6); });
  script.key(key::kEsc);  // nothing changed: no question
  const auto r = edit("abc\r\ndef", opt);
  EXPECT_EQ(r.text, "abc\r\ndef");
  EXPECT_FALSE(r.changed);
  EXPECT_TRUE(script.exhausted());
}

TEST_F(MemoeditTest, StartsAtTheGivenLineColumnAndWindowRow) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  MemoeditOptions opt;
  opt.start_line = 12;
  opt.start_column = 3;
  opt.window_row = 2;
  script.at_wait([&] {
    EXPECT_EQ(shown(5, 10, 7), "line 10");
    EXPECT_EQ(shown(7, 10, 7), "line 12");
    EXPECT_EQ(term.cursor_row(), 7);
    EXPECT_EQ(term.cursor_col(), 13);
  });
  // A page is the five rows of the window: the top line goes from 10 to 15 while the cursor stays
  // in its window row.
  script.key(key::kPgDn);
  script.at_wait([&] {
    EXPECT_EQ(shown(5, 10, 7), "line 15");
    EXPECT_EQ(term.cursor_row(), 7);
  });
  script.key(key::kEsc);
  edit(text, opt);
}

TEST_F(MemoeditTest, LongLinesScrollTheWindowSideways) {
  MemoeditOptions opt;
  // Far wider than the 20-cell window, so the text stays on one line and has to scroll instead of
  // wrapping. End puts the cursor after the 20th letter, at position 20, and the window moves by
  // one: the b comes first and the cursor sits in column 29.
  opt.line_length = 254;
  script.keys({key::kEnd});
  script.at_wait([&] {
    EXPECT_EQ(shown(5, 10, 20), "bcdefghijklmnopqrst ");
    EXPECT_EQ(term.cursor_col(), 29);
  });
  script.key(key::kHome);
  script.at_wait([&] {
    EXPECT_EQ(shown(5, 10, 5), "abcde");
    EXPECT_EQ(term.cursor_col(), 10);
  });
  script.key(key::kEsc);
  edit("abcdefghijklmnopqrst", opt);
}

TEST_F(MemoeditTest, UserFunctionSeesEveryKeyAndCanIgnoreOrReplaceKeys) {
  struct Seen {
    int mode, line, col, key;
  };
  std::vector<Seen> seen;
  MemoeditOptions opt;
  // Records each call with the last key at that moment, then answers. The modes kIdle and kInit
  // are answered before the key is looked at, because the last key may be an old one there and
  // would trigger its answer again.
  opt.user_function = [&](int mode, int line, int col) -> Value {
    seen.push_back({mode, line, col, keys.lastkey()});
    // As FILE_UDF does: line and column on row 24, column 65.
    std::string at = std::to_string(line) + "/" + std::to_string(col);
    at.resize(11, ' ');
    screen.say(24, 65, at);
    if (mode == memoedit_mode::kIdle || mode == memoedit_mode::kInit) return Value::chr("");
    if (keys.lastkey() == kCtrlY) return Value::num(memoedit_result::kIgnore);
    if (keys.lastkey() == key::function_key(10)) return Value::num(kCtrlW);  // F10 saves
    return Value::chr("");
  };
  std::string text;
  for (int i = 1; i <= 15; ++i) text += "row " + std::to_string(i) + "\r\n";
  for (int i = 0; i < 11; ++i) script.key(key::kDown);
  script.keys({key::kRight, key::kRight, key::kRight});
  script.at_wait([&] { EXPECT_EQ(shown(24, 65, 11), "12/3       "); });
  script.keys({kCtrlY, key::function_key(3), 'x'});
  script.key(key::function_key(3));
  script.key(key::function_key(10));
  const auto r = memoedit(screen, keys, text, 5, 10, 9, 29, opt);
  // The result names the key that the function put in place of F10, not F10 itself.
  EXPECT_EQ(r.exit_key, kCtrlW);
  // Ctrl-Y was ignored; the x overwrote the blank of line 12.
  std::string expected = text;
  expected.replace(expected.find("row 12"), 6, "rowx12");
  EXPECT_EQ(r.text, expected);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().mode, memoedit_mode::kInit);
  // F3 before and after the edit: modes 1 and 2.
  std::vector<int> f3_modes;
  // Idle calls are left out because they can still see F3 as the last key. What remains is one
  // call for each press, with the x typed between the two.
  for (const auto& s : seen) {
    if (s.key == key::function_key(3) && s.mode != memoedit_mode::kIdle) f3_modes.push_back(s.mode);
  }
  EXPECT_EQ(f3_modes, (std::vector<int>{memoedit_mode::kKey, memoedit_mode::kKeyChanged}));
}

// The first start-up call asks for wrap to be switched, the second for nothing, hence two calls.
// With wrap off the first row shows the 20 characters up to "four f" and the row below stays
// blank. Key 14, answered with kData, is typed as a character and overwrites the o of "one".
TEST_F(MemoeditTest, UserFunctionCanTurnWrapOffAtStartAndTypeKeysAsData) {
  MemoeditOptions opt;
  int init_calls = 0;
  opt.user_function = [&](int mode, int, int) -> Value {
    // Start-up calls repeat until the function asks for nothing more.
    if (mode == memoedit_mode::kInit) return Value::num(++init_calls == 1 ? memoedit_result::kToggleWrap : 0);
    if (mode != memoedit_mode::kIdle && keys.lastkey() == 14) return Value::num(memoedit_result::kData);
    return Value();
  };
  script.at_wait([&] {
    EXPECT_EQ(shown(5, 10, 20), "one two three four f");
    EXPECT_EQ(shown(6, 10, 5), "     ");
  });
  script.keys({key::kCtrlN, kCtrlW});
  EXPECT_EQ(edit("one two three four five six", opt).text, "\x0Ene two three four five six");
  EXPECT_EQ(init_calls, 2);
}

TEST_F(MemoeditTest, BoundKeyTypesAFileInUnderTheEditorsName) {
  bool insert = false;
  std::string waiting;
  // The handler runs while the editor waits for a key. It turns on the shared insert flag and
  // queues the text, which the editor takes before the Ctrl-W still in the script. The CR LF
  // inside it makes one break, and the trailing blank is kept.
  keys.set_key(key::function_key(2), [&](const std::string& proc, int, const std::string&) {
    waiting = proc;
    insert = true;
    keys.keyboard("one\r\ntwo ");
  });
  MemoeditOptions opt;
  opt.insert_mode = &insert;
  script.keys({key::kEnd, key::function_key(2), kCtrlW});
  EXPECT_EQ(edit("start:", opt).text, "start:one\r\ntwo ");
  EXPECT_EQ(waiting, "MEMOEDIT");
}

TEST_F(MemoeditTest, LargeTextsStayFast) {
  // 100 KB: short lines and one paragraph of 20 KB; then 32000 keys typed in the middle
  // of the long paragraph from the type-ahead buffer, as an import does.
  std::string text;
  while (text.size() < 40000) text += "A line of a long memo, with some words to wrap.\r\n";
  // Where the long paragraph starts. The typing happens after this point, so everything before it
  // can be compared unchanged at the end.
  const size_t long_at = text.size();
  std::string paragraph;
  while (paragraph.size() < 20000) paragraph += "word ";
  text += paragraph + "\r\n";
  while (text.size() < 102400) text += "Another line after the long paragraph of words.\r\n";

  std::string typed;
  // Every 100th key is a CR, so 32000 keys hold 320 of them, and each gains an LF when the text is
  // saved. That is the 320 in the size check below.
  for (int i = 0; i < 32000; ++i) typed += (i % 100 == 99) ? '\r' : static_cast<char>('a' + i % 26);
  // Insert mode has to be on: overwriting would replace existing characters, and the sizes would
  // no longer add up.
  bool insert = true;
  MemoeditOptions opt;
  opt.insert_mode = &insert;
  opt.line_length = 60;
  // The short lines are under 60 characters and do not wrap, so their LF count is also their
  // number of lines in the editor. The paragraph wraps into more than 300 lines, and 150 further
  // on is about its middle.
  const auto short_lines = std::count(text.begin(), text.begin() + static_cast<long>(long_at), '\n');
  opt.start_line = static_cast<int>(short_lines) + 150;  // inside the long paragraph
  keys.set_key(key::function_key(2), [&](const std::string&, int, const std::string&) { keys.keyboard(typed); });
  // F2 feeds in the typed text, then the paging keys move through the changed text down to its end
  // and back to the top before it is saved.
  script.keys({key::function_key(2), key::kPgDn, key::kPgDn, key::kCtrlPgDn, key::kCtrlPgUp, kCtrlW});
  const auto started = std::chrono::steady_clock::now();
  const auto r = memoedit(screen, keys, text, 1, 0, 22, 79, opt);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Half a second here; the bound only catches a return to work that grows with the
  // square of the text (minutes), not a speed target, which bench_memoedit measures. A
  // loaded machine running the sanitizer build must not fail it by chance.
  EXPECT_LT(seconds, 30.0);
  // Every typed character arrived; each CR became a CR LF.
  EXPECT_EQ(r.text.size(), text.size() + typed.size() + 320);
  EXPECT_EQ(r.text.substr(0, long_at), text.substr(0, long_at));
  // The end of the first typed line: the key before the first CR has index 98, and 98 % 26 = 20 is
  // the letter u. Finding all 27 letters in one piece also shows that wrapping put no break into
  // the saved text.
  EXPECT_NE(r.text.find("uvwxyzabcdefghijklmnopqrstu\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kova
