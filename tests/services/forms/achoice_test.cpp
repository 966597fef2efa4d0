// ACHOICE: the window and its colours, scrolling keys, barred items, letters, the
// initial item and row, and the user function's modes and replies.
#include "services/forms/achoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gets_fixture.h"
#include "services/keys/key_codes.h"

namespace kova {
namespace {

// Plays key scripts against achoice on a headless terminal and checks the screen, the result and
// the calls to the user function. Keys and at_wait probes are queued first, in the order they are
// to happen; run() then starts the menu, which works through the queue, and a probe sees the
// screen as it stands between the keys around it. Results and element numbers count from 1, with 0
// for no choice, while window rows count from 0. The three attributes here are those of the first,
// second and fifth pairs set in the fixture: W/N, N/W and R/N.
constexpr uint8_t kStd = 0x07, kEnh = 0x70, kUnsel = 0x04;

ArrayPtr texts(std::initializer_list<const char*> items) {
  auto a = std::make_shared<Array>();
  for (const char* s : items) a->push_back(Value::chr(s));
  return a;
}

struct AchoiceTest : ::testing::Test {
  test::FormHarness h;
  AchoiceArgs args;
  AchoiceTest() {
    // The third and fourth pairs are black on black, so a menu that took its colours from the
    // wrong pair would fail the attribute checks.
    h.screen.setcolor("W/N,N/W,N/N,N/N,R/N");
    args.top = 5, args.left = 10, args.bottom = 8, args.right = 19;  // 4 rows, 10 wide
    args.items = texts({"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF", "HOTEL", "INDIA", "JULIET"});
  }
  int run() { return achoice(h.screen, h.keys, args); }
  // The window rows as shown, and which row is lit.
  void expect_window(std::vector<std::string> rows, int lit) {
    // The rows and the lit index are captured by value because the probe runs inside run(), long
    // after this call has returned.
    h.script().at_wait([this, rows, lit] {
      for (size_t r = 0; r < rows.size(); ++r) {
        std::string want = rows[r];
        want.resize(10, ' ');
        EXPECT_EQ(h.term.text(5 + static_cast<int>(r), 10, 10), want) << "row " << r;
        // Looks at column 19, the last of the window, where these short texts have only padding:
        // the bar must span the full width.
        EXPECT_EQ(h.term.cell(5 + static_cast<int>(r), 19).attr, static_cast<int>(r) == lit ? kEnh : kStd)
            << "row " << r;
      }
      EXPECT_EQ(h.term.cursor_row(), 5 + lit);
    });
  }
  static Value flags(std::initializer_list<bool> bs) {
    Value v = Value::array(0);
    for (bool b : bs) v.elements().push_back(Value::logic(b));
    return v;
  }
};

TEST_F(AchoiceTest, WindowScrollsWithTheHighlightAndEnterChooses) {
  expect_window({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}, 0);
  // Three Downs reach DELTA on the bottom row and the fourth scrolls by one. The Up that follows
  // moves the bar inside the window without scrolling, so Enter gives item 4.
  h.script().keys({key::kDown, key::kDown, key::kDown, key::kDown});
  expect_window({"BRAVO", "CHARLIE", "DELTA", "ECHO"}, 3);
  h.script().key(key::kUp);
  expect_window({"BRAVO", "CHARLIE", "DELTA", "ECHO"}, 2);
  h.script().key(key::kEnter);
  EXPECT_EQ(run(), 4);
}

TEST_F(AchoiceTest, PagesAndEnds) {
  h.script().key(key::kPgDn);
  expect_window({"ECHO", "FOXTROT", "GOLF", "HOTEL"}, 0);
  // A page is four items. ECHO (5) goes to INDIA (9), but the window can start no later than GOLF
  // (7) if it is to stay full, so the bar drops to row 2. PgUp then takes both back by four, to
  // ECHO in a window from CHARLIE.
  h.script().key(key::kPgDn);
  expect_window({"GOLF", "HOTEL", "INDIA", "JULIET"}, 2);
  h.script().key(key::kPgUp);
  expect_window({"CHARLIE", "DELTA", "ECHO", "FOXTROT"}, 2);
  // End goes to the last item of the list, not to the last row of the window; Home below likewise
  // goes to the first item.
  h.script().key(key::kEnd);
  expect_window({"GOLF", "HOTEL", "INDIA", "JULIET"}, 3);
  h.script().key(key::kCtrlPgUp);
  expect_window({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}, 0);
  h.script().key(key::kCtrlPgDn);
  expect_window({"GOLF", "HOTEL", "INDIA", "JULIET"}, 3);
  h.script().key(key::kHome);
  expect_window({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}, 0);
  h.script().key(key::kEnter);
  EXPECT_EQ(run(), 1);
}

TEST_F(AchoiceTest, EscLeftAndRightGiveZeroWithoutAUserFunction) {
  for (int k : {key::kEsc, key::kLeft, key::kRight}) {
    // Down puts the bar on item 2 first, so the 0 cannot be mistaken for a position.
    h.script().keys({key::kDown, k});
    EXPECT_EQ(run(), 0) << k;
  }
}

TEST_F(AchoiceTest, ALetterMovesToTheNextItemStartingWithIt) {
  args.items = texts({"Apple", "banana", "Cherry", "Berry", "Date"});
  // The search ignores case and starts after the current item: Apple to banana, banana to Berry,
  // then past Date and Apple back to banana, item 2.
  h.script().key('b');
  h.script().at_wait([&] { EXPECT_EQ(h.term.cursor_row(), 6); });
  h.script().key('B');
  h.script().at_wait([&] { EXPECT_EQ(h.term.cursor_row(), 8); });
  h.script().keys({'b', key::kEnter});  // wraps round
  EXPECT_EQ(run(), 2);
}

TEST_F(AchoiceTest, BarredItemsAreSkippedAndShownUnselected) {
  args.items = texts({"ONE", "TWO", "THREE", "FOUR"});
  args.selectable = flags({false, false, true, true});
  args.initial_item = 1;  // barred: starts on the next that is not
  h.script().at_wait([&] {
    EXPECT_EQ(h.term.cell(5, 10).attr, kUnsel);
    EXPECT_EQ(h.term.cell(6, 10).attr, kUnsel);
    EXPECT_EQ(h.term.cell(7, 10).attr, kEnh);
    EXPECT_EQ(h.term.cell(8, 10).attr, kStd);
  });
  h.script().keys({key::kUp, key::kHome, 't'});  // nothing above; Home to the first allowed; T skips TWO
  h.script().at_wait([&] { EXPECT_EQ(h.term.cursor_row(), 7); });
  h.script().key(key::kEnter);
  EXPECT_EQ(run(), 3);
}

TEST_F(AchoiceTest, NothingToChooseOrNoItemsGivesZeroAtOnce) {
  // A single logical value applies to the whole list. No keys are queued, so achoice has to return
  // without waiting for one.
  args.selectable = Value::logic(false);
  EXPECT_EQ(run(), 0);
  args.selectable = Value();
  args.items = std::make_shared<Array>();
  EXPECT_EQ(run(), 0);
}

TEST_F(AchoiceTest, AnEmptyListTellsTheUserFunctionNoItem) {
  args.items = std::make_shared<Array>();
  std::vector<int> seen;
  args.function = [&](int mode, int element, int) {
    // Packs both numbers into one, so 40 is mode 4 with element 0. The three calls are one at the
    // start, one after Down and one after Esc, whose reply ends the menu.
    seen.push_back(mode * 10 + element);
    return h.keys.lastkey() == key::kEsc ? achoice_reply::kAbort : achoice_reply::kContinue;
  };
  h.script().keys({key::kDown, key::kEsc});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(seen, (std::vector<int>{40, 40, 40}));
}

TEST_F(AchoiceTest, TheListEndsAtTheFirstEmptyText) {
  args.items = texts({"ONE", "TWO", "", "FOUR"});
  // The empty text hides FOUR as well, so End stops at TWO and the row below stays blank.
  h.script().keys({key::kEnd});
  h.script().at_wait([&] {
    EXPECT_EQ(h.term.cursor_row(), 6);
    EXPECT_EQ(h.term.text(7, 10, 10), std::string(10, ' '));
  });
  h.script().key(key::kEnter);
  EXPECT_EQ(run(), 2);
}

TEST_F(AchoiceTest, InitialItemAtTheInitialRow) {
  // Item 6 on row 2 puts item 4, DELTA, at the top of the window.
  args.initial_item = 6;
  args.initial_row = 2;
  expect_window({"DELTA", "ECHO", "FOXTROT", "GOLF"}, 2);
  h.script().key(key::kEnter);
  EXPECT_EQ(run(), 6);
}

TEST_F(AchoiceTest, UserFunctionModesAndReplies) {
  struct Call {
    int mode, element, row;
  };
  std::vector<Call> calls;
  args.function = [&](int mode, int element, int row) {
    calls.push_back({mode, element, row});
    if (mode == achoice_mode::kException && h.keys.lastkey() == key::kEnter) return achoice_reply::kSelect;
    if (mode == achoice_mode::kException && h.keys.lastkey() == 'g') return achoice_reply::kGoToKey;
    return achoice_reply::kContinue;
  };
  // One call at the start and one per key make nine. Up on the first item gives mode 1 and Down on
  // the last gives mode 2, while Esc, 'g' and Enter arrive as exceptions. The reply to 'g' moves
  // the bar to GOLF without a further idle call, so Enter selects item 7.
  h.script().keys({key::kUp, key::kDown, key::kEnd, key::kDown, key::kEsc, key::kHome, 'g', key::kEnter});
  EXPECT_EQ(run(), 7);
  const std::vector<int> modes = {0, 1, 0, 0, 2, 3, 0, 3, 3};
  ASSERT_EQ(calls.size(), modes.size());
  for (size_t i = 0; i < modes.size(); ++i) EXPECT_EQ(calls[i].mode, modes[i]) << i;
  EXPECT_EQ(calls[2].element, 2);
  EXPECT_EQ(calls[2].row, 1);
  EXPECT_EQ(calls[4].element, 10);
  EXPECT_EQ(calls[4].row, 3);
}

TEST_F(AchoiceTest, UserFunctionAbortsAndStartsIdle) {
  int calls = 0;
  args.function = [&](int mode, int, int) {
    ++calls;
    return mode == achoice_mode::kIdle ? achoice_reply::kContinue : achoice_reply::kAbort;
  };
  // The idle calls at the start and after Down continue; 'x' is the third call and aborts, giving
  // 0 although the bar is on item 2.
  h.script().keys({key::kDown, 'x'});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(calls, 3);
}

// The field chooser of the list utility: items are barred as they are chosen, and with
// none left the function is called in mode 4 until it closes the list.
TEST_F(AchoiceTest, UserFunctionBarsItemsUntilNoneIsLeft) {
  args.items = texts({"NAME", "CITY"});
  args.selectable = flags({true, true});
  std::vector<int> modes;
  std::vector<std::string> chosen;
  args.function = [&](int mode, int element, int) {
    modes.push_back(mode);
    if (mode < achoice_mode::kException) return achoice_reply::kContinue;
    const int k = h.keys.lastkey();
    if (k == key::kEsc) return achoice_reply::kAbort;
    // Mode 4 must not get in here: its element can be 0, as with an empty list, and element - 1
    // would then index far outside the array.
    if (k == key::kEnter && mode == achoice_mode::kException) {
      // Changes the list while the menu is running; the probe below expects the new colour at the
      // next wait.
      args.selectable.elements()[static_cast<size_t>(element - 1)] = Value::logic(false);
      chosen.push_back((*args.items)[static_cast<size_t>(element - 1)].text());
    }
    return achoice_reply::kGoToKey;  // for Enter this finds nothing
  };
  h.script().keys({key::kEnter});
  h.script().at_wait([&] {  // the bar stays on the entry just chosen, now barred
    EXPECT_EQ(h.term.cell(5, 10).attr, kUnsel);
    EXPECT_EQ(h.term.cell(6, 10).attr, kStd);
    EXPECT_EQ(h.term.cursor_row(), 5);
  });
  // Enter on CITY still comes as mode 3, since the item is barred during that call. With both
  // barred, the Esc that follows comes as mode 4.
  h.script().keys({key::kDown, key::kEnter, key::kEsc});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(chosen, (std::vector<std::string>{"NAME", "CITY"}));
  EXPECT_EQ(modes, (std::vector<int>{0, 3, 0, 3, 4}));
}

TEST_F(AchoiceTest, SetKeyProceduresWaitUnderTheNameAchoice) {
  std::string seen;
  h.keys.set_key(key::kF1,
                 [&](const std::string& proc, int, const std::string& var) { seen = proc + "[" + var + "]"; });
  // F1 is used up by its procedure: the menu goes on waiting, and Enter still chooses item 1.
  h.script().keys({key::kF1, key::kEnter});
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(seen, "ACHOICE[]");
}

}  // namespace
}  // namespace kova
