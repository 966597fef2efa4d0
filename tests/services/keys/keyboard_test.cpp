// The keyboard: order of the buffers, timed INKEY through the virtual clock, KEYBOARD,
// LASTKEY, NEXTKEY and the SET KEY bindings run by the program's waits.
#include "services/keys/keyboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "services/keys/key_codes.h"
#include "services/keys/scripted_keys.h"

namespace kova {
namespace {

struct KeyboardTest : ::testing::Test {
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  ScriptedKeys script{clock};
  Keyboard kb{script, clock};
};

TEST_F(KeyboardTest, InkeyWithoutWaitReturnsZeroAndKeepsLastKey) {
  script.keys("a");
  EXPECT_EQ(kb.inkey(), 'a');
  EXPECT_EQ(kb.inkey(), 0);
  EXPECT_EQ(kb.lastkey(), 'a');
  EXPECT_EQ(clock.ticks_ms(), 0);
}

TEST_F(KeyboardTest, TimedInkeyWaitsOnTheClock) {
  script.pause_ms(3000);
  script.keys("x");
  EXPECT_EQ(kb.inkey(2.5), 0);
  EXPECT_EQ(clock.ticks_ms(), 2500);
  EXPECT_EQ(kb.inkey(1), 'x');
  EXPECT_EQ(clock.ticks_ms(), 3000);
}

// A held message: the whole moment when nobody types; a typed key ends it at once and
// is the next key read; keys the program queued neither shorten it nor are overtaken.
TEST_F(KeyboardTest, HoldWaitsItsMomentUnlessAKeyIsTypedWhichStaysWaiting) {
  script.pause_ms(300);
  script.keys("t");
  kb.keyboard("q");
  kb.hold(1.0);
  EXPECT_EQ(clock.ticks_ms(), 300);
  EXPECT_EQ(kb.lastkey(), 0);
  EXPECT_EQ(kb.inkey(), 'q');
  EXPECT_EQ(kb.inkey(), 't');

  kb.hold(1.0);
  EXPECT_EQ(clock.ticks_ms(), 300 + 1000);
  script.keys("u");
  EXPECT_EQ(kb.nextkey(), 'u');
  kb.hold(1.0);  // a key already waiting: no pause
  EXPECT_EQ(clock.ticks_ms(), 1300);
  EXPECT_EQ(kb.inkey(), 'u');
}

TEST_F(KeyboardTest, InkeyZeroWaitsForEverAndAnEmptyScriptEndsTheRun) {
  script.pause_ms(3'600'000);
  script.key(key::kEnter);
  EXPECT_EQ(kb.inkey(0), key::kEnter);
  EXPECT_EQ(clock.ticks_ms(), 3'600'000);
  EXPECT_THROW(kb.inkey(0), InputEnded);
}

TEST_F(KeyboardTest, NegativeOrNanWaitDoesNotWait) {
  script.pause_ms(10);
  script.keys("z");
  EXPECT_EQ(kb.inkey(-1), 0);
  EXPECT_EQ(kb.inkey(std::nan("")), 0);
  EXPECT_EQ(clock.ticks_ms(), 0);
}

TEST_F(KeyboardTest, TimedWaitsAfterTheScriptRanOutEndTheRunEventually) {
  script.set_idle_limits(5000, 1000);
  EXPECT_EQ(kb.inkey(3), 0);
  EXPECT_THROW(kb.inkey(3), InputEnded);
  for (int i = 0; i < 998; ++i) kb.inkey();  // polling loops stop too
  EXPECT_THROW(kb.inkey(), InputEnded);
}

TEST_F(KeyboardTest, KeyboardReplacesWaitingKeysAndComesBeforeTypedKeys) {
  script.keys("t");
  kb.keyboard("old");
  kb.keyboard("N\r");
  EXPECT_EQ(kb.inkey(), 'N');
  EXPECT_EQ(kb.inkey(), 13);
  EXPECT_EQ(kb.inkey(), 't');
}

// A terminal holding what the person typed ahead: keys and a mouse report not yet
// read. Dropping them tells the mouse driver of the report, as reading would.
struct TypedAheadTerminal : KeySource {
  std::deque<int> keys;
  std::vector<MouseEvent> reports;
  MouseHook hook;
  std::optional<int> poll_key(int64_t) override {
    if (keys.empty()) return std::nullopt;
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  void discard_typed() override {
    keys.clear();
    for (const MouseEvent& ev : reports)
      if (hook) hook(ev);
    reports.clear();
  }
  void set_mouse_hook(MouseHook h) override { hook = std::move(h); }
};

// Everything that waits gives way to KEYBOARD: keys the terminal holds, the key NEXTKEY
// looked at, the mouse driver's keys, also the one a report still in the terminal
// stuffs when it is read; the driver hears of that report all the same.
TEST(KeyboardOverATerminal, KeyboardReplacesWhatTheTerminalAndTheBiosBufferHold) {
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  TypedAheadTerminal terminal;
  Keyboard kb{terminal, clock};
  std::vector<MouseEvent> heard;
  terminal.set_mouse_hook([&](const MouseEvent& ev) {
    heard.push_back(ev);
    kb.bios().stuff(0x011B);  // a right press is Esc
  });
  terminal.keys = {'2', 'x', 'y'};
  EXPECT_EQ(kb.nextkey(), '2');
  terminal.reports.push_back({MouseEvent::Kind::Press, 3, 7, 9});
  kb.bios().stuff(0x1C0D);  // a click's Enter, stuffed before
  kb.keyboard("1");
  EXPECT_EQ(heard, (std::vector<MouseEvent>{{MouseEvent::Kind::Press, 3, 7, 9}}));
  EXPECT_EQ(kb.inkey(), '1');
  EXPECT_EQ(kb.inkey(), 0);
  EXPECT_TRUE(kb.bios().empty());
  terminal.keys = {'z'};  // typed after
  EXPECT_EQ(kb.inkey(), 'z');
}

// The script's keys are typed as the program asks for them; a burst is typed at once
// when the script reaches it, so a KEYBOARD drops what of it is unread, while a burst
// behind a pause is not typed yet.
TEST_F(KeyboardTest, ABurstIsTypedAheadOnceTheScriptReachesIt) {
  script.burst("ANN\r2");
  script.keys("5");
  EXPECT_EQ(kb.inkey(0), 'A');
  EXPECT_EQ(kb.inkey(), 'N');
  EXPECT_EQ(kb.inkey(), 'N');
  EXPECT_EQ(kb.inkey(), 13);
  kb.keyboard("1");  // the "2" goes; the "5" is not typed yet
  EXPECT_EQ(kb.inkey(), '1');
  EXPECT_EQ(kb.inkey(), '5');

  script.burst("ab");
  kb.keyboard("");  // reached: typed, and dropped unread
  script.pause_ms(100);
  script.burst("cd");
  kb.keyboard("");  // 100 ms away still
  EXPECT_EQ(kb.inkey(), 0);
  EXPECT_EQ(kb.inkey(1), 'c');
  EXPECT_EQ(kb.inkey(), 'd');
  EXPECT_TRUE(script.exhausted());
}

// A key read and handed back comes first again, and the keys typed after it stay: a
// quick typist's search keeps every letter.
TEST_F(KeyboardTest, PutBackGoesInFrontOfWhatWaitsAndTakesNothingAway) {
  script.burst("SMITH");
  EXPECT_EQ(kb.inkey(0), 'S');
  kb.put_back("S");
  std::string read;
  for (int i = 0; i < 5; ++i) read += static_cast<char>(kb.inkey());
  EXPECT_EQ(read, "SMITH");
  kb.keyboard("ab");
  kb.put_back("\xff");
  EXPECT_EQ(kb.inkey(), 255);
  EXPECT_EQ(kb.inkey(), 'a');
  EXPECT_EQ(kb.inkey(), 'b');
}

TEST_F(KeyboardTest, QueuedBytesKeepTheirCodeSoFunctionKeyBytesArriveAs249To255) {
  // CHR(-1) of F2 is byte 255: it arrives as 255, not -1.
  kb.keyboard(std::string{"\xff\xf9\x01", 3});
  EXPECT_EQ(kb.inkey(), 255);
  EXPECT_EQ(kb.inkey(), 249);
  EXPECT_EQ(kb.inkey(), 1);
}

TEST_F(KeyboardTest, TypeAheadHoldsAtLeast32000Keys) {
  std::string many(40000, 'k');
  many[31999] = 'L';
  kb.keyboard(many);
  EXPECT_EQ(kb.waiting_in_type_ahead(), Keyboard::kTypeAheadCapacity);
  for (int i = 0; i < 31999; ++i) ASSERT_EQ(kb.inkey(), 'k');
  EXPECT_EQ(kb.inkey(), 'L');
}

TEST_F(KeyboardTest, NextkeyPeeksWithoutTaking) {
  script.keys("q");
  EXPECT_EQ(kb.nextkey(), 'q');
  EXPECT_EQ(kb.nextkey(), 'q');
  EXPECT_EQ(kb.lastkey(), 0);
  EXPECT_EQ(kb.inkey(), 'q');
  EXPECT_EQ(kb.nextkey(), 0);
  script.keys("rs");
  EXPECT_EQ(kb.nextkey(), 'r');
  kb.keyboard("K");  // replaces the key NEXTKEY saw waiting
  EXPECT_EQ(kb.inkey(), 'K');
  EXPECT_EQ(kb.inkey(), 's');
}

TEST_F(KeyboardTest, MouseKeysFromTheBiosBufferInterleaveWithTypedKeys) {
  // The hook stands for the shell's mouse driver: a left press stuffs Enter.
  script.set_mouse_hook([&](const MouseEvent& ev) {
    if (ev.kind == MouseEvent::Kind::Press && ev.button == 1) kb.bios().stuff(0x1C0D);
  });
  script.keys("a");
  script.mouse({MouseEvent::Kind::Press, 1, 3, 4});
  script.keys("b");
  EXPECT_EQ(kb.inkey(0), 'a');
  EXPECT_EQ(kb.inkey(0), 13);
  EXPECT_EQ(kb.inkey(0), 'b');
}

TEST_F(KeyboardTest, WaitKeyRunsBoundKeysWithTheWaitersNameAndGoesOn) {
  std::vector<std::string> calls;
  kb.set_key(key::kF1, [&](const std::string& proc, int line, const std::string& var) {
    calls.push_back(proc + ":" + std::to_string(line) + ":" + var);
    EXPECT_EQ(kb.lastkey(), key::kF1);
  });
  script.keys({key::kF1, 'y'});
  EXPECT_EQ(kb.wait_key("FLOG", "XTEMP1"), 'y');
  EXPECT_EQ(calls, std::vector<std::string>{"FLOG:0:XTEMP1"});
}

TEST_F(KeyboardTest, InkeyReturnsBoundKeysWithoutRunningThem) {
  bool ran = false;
  kb.set_key(key::kF1, [&](auto&&...) { ran = true; });
  script.key(key::kF1);
  EXPECT_EQ(kb.inkey(0), key::kF1);
  EXPECT_FALSE(ran);
}

TEST_F(KeyboardTest, ABoundProcedureMayClearItsOwnKeyAndWaitItself) {
  // As the help procedure does: unbind F1, wait for a key of its own, bind F1 again.
  int depth = 0;
  Keyboard::KeyProc help;
  help = [&](const std::string& proc, int, const std::string&) {
    ++depth;
    kb.set_key(key::kF1, {});
    EXPECT_EQ(kb.wait_key("KOVAHELP", ""), key::kF1);  // not bound now: returned
    kb.set_key(key::kF1, help);
  };
  kb.set_key(key::kF1, help);
  script.keys({key::kF1, key::kF1, key::kEsc});
  EXPECT_EQ(kb.wait_key("MENU", ""), key::kEsc);
  EXPECT_EQ(depth, 1);
  EXPECT_TRUE(kb.is_bound(key::kF1));
}

TEST_F(KeyboardTest, TimedWaitKeyGivesZeroWhenTimeRunsOut) {
  int runs = 0;
  kb.set_key(key::kF1, [&](auto&&...) { ++runs; });
  script.key(key::kF1);
  script.pause_ms(5000);
  script.keys("w");
  EXPECT_EQ(kb.wait_key("ACHOICE", "", 2), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(clock.ticks_ms(), 2000);
}

TEST_F(KeyboardTest, AtMost32KeysCanBeBoundAndRebindingDoesNotCount) {
  for (int k = 1; k <= 32; ++k) ASSERT_TRUE(kb.set_key(k, [](auto&&...) {}));
  EXPECT_TRUE(kb.set_key(5, [](auto&&...) {}));
  EXPECT_FALSE(kb.set_key(33, [](auto&&...) {}));
  EXPECT_FALSE(kb.is_bound(33));
  EXPECT_TRUE(kb.set_key(5, {}));
  EXPECT_FALSE(kb.is_bound(5));
  EXPECT_TRUE(kb.set_key(33, [](auto&&...) {}));
  EXPECT_EQ(kb.bound_count(), 32u);
}

TEST_F(KeyboardTest, CheckpointsRunWhenTheProgramWaits) {
  std::vector<int> seen;
  script.keys("1");
  script.at_wait([&] { seen.push_back(kb.lastkey()); });
  script.keys("2");
  kb.inkey(0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(kb.inkey(0), '2');
  EXPECT_EQ(seen, std::vector<int>{'1'});
}

}  // namespace
}  // namespace kova
