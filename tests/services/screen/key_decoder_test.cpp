// The key decoder: tables of {bytes, expected keys} for xterm, tmux and the Linux
// console, the 50 ms gap that makes a lone Esc, Alt-letters, mouse reports, UTF-8.
#include "services/screen/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/keys/key_codes.h"

namespace kova {
namespace {

// Feeds all bytes at once (as a terminal sends a sequence), then lets the gap pass.
std::vector<int> keys_of(const std::string& bytes) {
  // The bytes share one time stamp, so no gap can fall inside a sequence. The idle call, exactly
  // one gap later, settles what is still open: a lone Esc becomes a key and a cut sequence is
  // dropped.
  KeyDecoder d;
  std::vector<InputEvent> out;
  // Taken as unsigned char, since a plain char may be signed and would turn bytes from 0x80 up
  // into negative values.
  for (unsigned char b : bytes) d.feed(b, 1000, out);
  d.idle(1000 + KeyDecoder::kEscapeGapMs, out);
  std::vector<int> keys;
  for (const auto& e : out) {
    EXPECT_EQ(e.kind, InputEvent::Kind::Key) << bytes;
    keys.push_back(e.key);
  }
  // After the gap nothing may be left waiting, or it would colour the next key.
  EXPECT_FALSE(d.pending());
  return keys;
}

struct Case {
  const char* what;
  // A std::string rather than a char pointer, so that a case can hold a zero byte.
  std::string bytes;
  std::vector<int> keys;
};

TEST(KeyDecoder, SequencesOfXtermTmuxAndTheLinuxConsole) {
  using namespace key;
  // Function keys count downwards from F2 = -1, while F1 is 28. The number after the semicolon is
  // the modifier: 2 Shift, 5 Ctrl, 3 Alt, so ESC [21;5~ is Ctrl-F10, -29. Some literals are split
  // because a hex escape takes in every hex digit that follows: the f or the 5 would otherwise
  // become part of the Esc byte.
  const Case cases[] = {
      {"arrows, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
      {"arrows, keypad mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
      {"F1-F4 xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {28, -1, -2, -3}},
      {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {-4, -5, -6, -7, -8, -9}},
      {"F11 F12", "\x1b[23~\x1b[24~", {-40, -41}},
      {"F1-F5 rxvt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {28, -1, -2, -3, -4}},
      {"F1-F5 linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {28, -1, -2, -3, -4}},
      {"Home End tmux/linux", "\x1b[1~\x1b[4~", {kHome, kEnd}},
      {"Home End xterm", "\x1bOH\x1bOF\x1b[H\x1b[F", {kHome, kEnd, kHome, kEnd}},
      {"Home End rxvt", "\x1b[7~\x1b[8~", {kHome, kEnd}},
      {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {kPgUp, kPgDn, kIns, kDel}},
      {"Ctrl-PgUp Ctrl-PgDn", "\x1b[5;5~\x1b[6;5~", {31, 30}},
      {"Ctrl-Home Ctrl-End", "\x1b[1;5H\x1b[1;5F", {29, 23}},
      {"Ctrl-Left Ctrl-Right", "\x1b[1;5D\x1b[1;5C", {26, 2}},
      {"Shift Ctrl Alt F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {-10, -20, -30}},
      {"Shift Ctrl Alt F10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", {-19, -29, -39}},
      {"modified arrows stay arrows", "\x1b[1;2A\x1b[1;3B", {kUp, kDown}},
      {"Shift-Tab", "\x1b[Z\x1b\t", {kShiftTab, kShiftTab}},
      {"keypad Enter", "\x1bOM", {kEnter}},
      {"keypad digits", "\x1bOp\x1bOy\x1bOk", {'0', '9', '+'}},
      {"Enter Tab Backspace", "\r\t\x7f\x08\n", {13, 9, 8, 8, 10}},
      {"control letters", "\x17\x0e\x15\x01", {23, 14, 21, 1}},
      {"shared control codes", "\x1f\x1e\x1d\x1c", {31, 30, 29, 28}},
      {"Ctrl-Space is no key", std::string("a\0b", 3), {'a', 'b'}},
      {"Alt-letters",
       "\x1bp\x1bP\x1b"
       "f\x1br\x1bq\x1bm",
       {281, 281, 289, 275, 272, 306}},
      {"Alt-O alone", "\x1bO", {280}},
      {"Esc then a digit",
       "\x1b"
       "5",
       {27, '5'}},
      {"two Escs", "\x1b\x1b", {27, 27}},
      {"Esc then a sequence", "\x1b\x1b[A", {27, kUp}},
      {"unknown sequences give nothing", "\x1b[99~\x1b[I\x1b[?1;2c\x1b[200~x", {'x'}},
      {"cut sequence dropped", "\x1b[5", {}},
      {"ESC [ alone", "\x1b[", {27, '['}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, Utf8InputMapsBackToCodePage437) {
  // C3 A9 decodes to U+00E9, which is byte 130 in the code page. Malformed input gives no key, and
  // decoding resumes at the next good byte: a lead byte followed by q loses the lead byte but
  // keeps the q.
  const Case cases[] = {
      {"accented letters", "\xc3\xa9\xc3\x87\xc3\xbc", {130, 128, 129}},
      {"line drawing", "\xe2\x94\x80\xe2\x95\x94", {196, 201}},
      {"glyphs of 249-255", "\xe2\x88\x99\xc2\xb7\xe2\x96\xa0\xc2\xa0", {249, 250, 254, 255}},
      {"no glyph in the code page", "\xe2\x82\xac\xf0\x9f\x98\x80z", {'z'}},
      {"stray and cut bytes",
       "\x80\xff"
       "a\xc3",
       {'a'}},
      {"overlong ASCII", "\xc0\xafq", {'q'}},
      {"lead byte then ASCII", "\xc3q", {'q'}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, ALoneEscNeedsAGapOfFiftyMilliseconds) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.feed(0x1b, 0, out);
  EXPECT_TRUE(d.pending());
  // The deadline is the time of the Esc plus the gap, 0 + 50. One millisecond earlier idle must
  // leave the Esc waiting, because a sequence may still follow.
  EXPECT_EQ(d.deadline_ms(), 50);
  d.idle(49, out);
  EXPECT_TRUE(out.empty());
  d.idle(50, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, key::kEsc);
  EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, ALetterWithinTheGapIsAltButAfterItIsEscThenTheLetter) {
  std::vector<InputEvent> out;
  KeyDecoder fast;
  fast.feed(0x1b, 0, out);
  fast.feed('p', 49, out);
  EXPECT_EQ(out, std::vector<InputEvent>{InputEvent::of_key(281)});
  out.clear();
  KeyDecoder slow;
  slow.feed(0x1b, 0, out);
  // At 50 the gap has already run out, so feed itself must give out the waiting Esc before it
  // takes the letter; idle is not called here.
  slow.feed('p', 50, out);
  EXPECT_EQ(out, (std::vector<InputEvent>{InputEvent::of_key(27), InputEvent::of_key('p')}));
}

// The sequence takes 100 ms in all, twice the gap, though its bytes come 20 ms apart. A limit
// counted from the Esc would cut it in the middle.
TEST(KeyDecoder, ASequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.feed(0x1b, 0, out);
  d.feed('[', 20, out);
  d.feed('5', 40, out);
  d.feed(';', 60, out);
  d.feed('5', 80, out);
  d.feed('~', 100, out);
  EXPECT_EQ(out, std::vector<InputEvent>{InputEvent::of_key(31)});
}

TEST(KeyDecoder, OverlongSequencesAreDroppedWithoutHarm) {
  // The decoder has to swallow the digits up to the closing tilde even when there are too many to
  // keep. If it gave up early, the rest would arrive as typed digits before the o and the k.
  std::string junk = "\x1b[" + std::string(500, '1') + "~ok";
  EXPECT_EQ(keys_of(junk), (std::vector<int>{'o', 'k'}));
}

MouseEvent mouse(MouseEvent::Kind kind, int button, int row, int col) {
  MouseEvent m;
  m.kind = kind;
  m.button = button;
  m.row = row;
  m.col = col;
  return m;
}

// Like keys_of, but returns the events whole, so that mouse reports can be compared.
std::vector<InputEvent> events_of(const std::string& bytes) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  for (unsigned char b : bytes) d.feed(b, 0, out);
  d.idle(KeyDecoder::kEscapeGapMs, out);
  return out;
}

TEST(KeyDecoder, MouseReportsInSgrAndNormalEncoding) {
  using K = MouseEvent::Kind;
  // The fields are button, column and row. Columns and rows count from 1 in the report and from 0
  // in the event, and button 0 becomes 1, so 0;11;5 is button 1 at row 4, column 10. A final M is
  // a press, a small m a release.
  EXPECT_EQ(events_of("\x1b[<0;11;5M"), std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::Press, 1, 4, 10))});
  EXPECT_EQ(events_of("\x1b[<0;11;5m"), std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::Release, 1, 4, 10))});
  EXPECT_EQ(events_of("\x1b[<1;1;1M"), std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::Press, 2, 0, 0))});
  EXPECT_EQ(events_of("\x1b[<2;20;3M"), std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::Press, 3, 2, 19))});
  // 35 is 32 for motion plus 3 for no button held; 32 alone, in the next case, is motion with the
  // first button down.
  EXPECT_EQ(events_of("\x1b[<35;30;10M"), std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::Motion, 0, 9, 29))});
  EXPECT_EQ(events_of("\x1b[<32;12;5M"), std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::Motion, 1, 4, 11))});
  EXPECT_EQ(events_of("\x1b[<64;1;1M\x1b[<65;1;1M"),
            (std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::WheelUp, 0, 0, 0)),
                                     InputEvent::of_mouse(mouse(K::WheelDown, 0, 0, 0))}));
  MouseEvent ctrl = mouse(K::Press, 1, 0, 0);
  ctrl.ctrl = true;
  // 16 is the Ctrl bit added to button 0, so the button is still the first one.
  EXPECT_EQ(events_of("\x1b[<16;1;1M"), std::vector<InputEvent>{InputEvent::of_mouse(ctrl)});
  // Normal encoding: 32 + button, 32 + column, 32 + row, counted from 1.
  EXPECT_EQ(events_of("\x1b[M +%"), std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::Press, 1, 4, 10))});
  // The # is 35, and 35 - 32 = 3 means a release. This encoding does not tell which button went
  // up, so the event carries 0.
  EXPECT_EQ(events_of("\x1b[M#+%"), std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::Release, 0, 4, 10))});
  // C is 67, and 67 - 32 = 35 is again motion with no button.
  EXPECT_EQ(events_of("\x1b[MC+%"), std::vector<InputEvent>{InputEvent::of_mouse(mouse(K::Motion, 0, 4, 10))});
  // A report without its row is dropped whole, and its bytes must not turn up as typed keys
  // either.
  EXPECT_TRUE(events_of("\x1b[<0;11M").empty());
}

}  // namespace
}  // namespace kova
