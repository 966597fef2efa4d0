// The motion handler: arrow keys after ten dominated motion events, the buttons'
// keys and their precedence, a full BIOS buffer, and the keys the keyboard returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse_fixture.h"
#include "services/keys/key_codes.h"
#include "shell/mouse.h"

namespace kova::shell {
namespace {

using test::MouseSession;
using test::Moves;
using Kind = MouseEvent::Kind;

constexpr uint16_t kRightWord = 0x4D00, kLeftWord = 0x4B00, kDownWord = 0x5000, kUpWord = 0x4800;
constexpr uint16_t kTypedA = 0x1E61;  // the key word of a typed "a"

TEST(MouseMotion, ArrowKeysFromCellMoves) {
  struct Case {
    std::string what;
    std::vector<Moves> moves;
    std::vector<uint16_t> words;
  };
  const std::vector<Case> cases = {
      {"ten right", {{0, 1, 10}}, {kRightWord}},
      {"nine right", {{0, 1, 9}}, {}},
      {"ten left", {{0, -1, 10}}, {kLeftWord}},
      {"ten down", {{1, 0, 10}}, {kDownWord}},
      {"ten up", {{-1, 0, 10}}, {kUpWord}},
      {"twenty right", {{0, 1, 20}}, {kRightWord, kRightWord}},
      // The Down key restarts both count-downs: the six right moves are forgotten.
      {"six right, ten down, nine right", {{0, 1, 6}, {1, 0, 10}, {0, 1, 9}}, {kDownWord}},
      {"six right, ten down, ten right", {{0, 1, 6}, {1, 0, 10}, {0, 1, 10}}, {kDownWord, kRightWord}},
      // Each axis counts its own events until one reaches ten.
      {"axes count apart", {{0, 1, 5}, {1, 0, 9}, {0, 1, 4}}, {}},
      {"the tenth vertical one wins", {{0, 1, 5}, {1, 0, 9}, {0, 1, 4}, {1, 0, 1}}, {kDownWord}},
      // The horizontal count serves both directions: the tenth event's direction wins.
      {"nine right, one left", {{0, 1, 9}, {0, -1, 1}}, {kLeftWord}},
      // Two columns and one row are 16 mickeys each way: a tie counts as horizontal.
      {"diagonal tie down-right", {{1, 2, 10}}, {kRightWord}},
      {"diagonal tie up-left", {{-1, -2, 10}}, {kLeftWord}},
      // One column and one row: the row's 16 mickeys beat the column's 8.
      {"one cell each way", {{1, 1, 10}}, {kDownWord}},
      {"one cell each way, up", {{-1, -1, 10}}, {kUpWord}},
      // A report without a change of cell is a movement of no length: horizontal, right.
      {"reports in one cell", {{0, 0, 10}}, {kRightWord}},
      {"nine left, one in place", {{0, -1, 9}, {0, 0, 1}}, {kRightWord}},
  };
  for (const Case& c : cases) {
    MouseSession m;
    ASSERT_TRUE(m.mouse.m_set_on());
    m.rest_at(12, 40);
    for (const Moves& mv : c.moves) m.move(mv);
    EXPECT_EQ(m.words(), c.words) << c.what;
  }
}

TEST(MouseMotion, CountdownsRestartAfterEachArrow) {
  MouseSession m;
  m.mouse.m_set_on();
  m.rest_at(12, 40);
  m.move({0, 1, 3});
  m.move({1, 0, 4});
  m.play();
  EXPECT_EQ(m.mouse.horizontal_countdown(), 7);
  EXPECT_EQ(m.mouse.vertical_countdown(), 6);
  m.move({1, 0, 6});
  EXPECT_EQ(m.words(), std::vector<uint16_t>{kDownWord});
  EXPECT_EQ(m.mouse.horizontal_countdown(), 10);
  EXPECT_EQ(m.mouse.vertical_countdown(), 10);
}

TEST(MouseButtons, EachPressTypesItsKey) {
  struct Case {
    std::string what;
    Kind kind;
    int button;
    std::vector<uint16_t> words;
  };
  const std::vector<Case> cases = {
      {"left press", Kind::Press, 1, {kMouseEnterWord}},
      {"right press", Kind::Press, 3, {kMouseEscWord}},
      {"middle press", Kind::Press, 2, {kMouseF1Word}},
      {"left release", Kind::Release, 1, {}},
      {"right release", Kind::Release, 3, {}},
      {"wheel up", Kind::WheelUp, 0, {}},
      {"wheel down", Kind::WheelDown, 0, {}},
  };
  for (const Case& c : cases) {
    MouseSession m;
    m.mouse.m_set_on();
    m.rest_at(12, 40);
    m.s.script().mouse(test::mouse_at(12, 40, c.kind, c.button));
    EXPECT_EQ(m.words(), c.words) << c.what;
    // A button leaves the motion count alone.
    EXPECT_EQ(m.mouse.horizontal_countdown(), 10) << c.what;
  }
}

TEST(MouseButtons, DraggingIsMotionNotPresses) {
  MouseSession m;
  m.mouse.m_set_on();
  m.rest_at(12, 40);
  for (int col = 41; col <= 50; ++col) m.s.script().mouse(test::mouse_at(12, col, Kind::Motion, 1));
  EXPECT_EQ(m.words(), std::vector<uint16_t>{kRightWord});
}

TEST(MouseButtons, OneKeyPerEventLeftFirst) {
  using S = MouseServices;
  struct Case {
    std::string what;
    uint16_t events;
    uint16_t word;
  };
  const std::vector<Case> cases = {
      {"left and right", S::kLeftPressed | S::kRightPressed, kMouseEnterWord},
      {"left and middle", S::kLeftPressed | S::kMiddlePressed, kMouseEnterWord},
      {"right and middle", S::kRightPressed | S::kMiddlePressed, kMouseEscWord},
      {"all three and a move", S::kLeftPressed | S::kRightPressed | S::kMiddlePressed | S::kMoved, kMouseEnterWord},
      {"middle and a move", S::kMiddlePressed | S::kMoved, kMouseF1Word},
  };
  for (const Case& c : cases) {
    MouseSession m;
    m.mouse.m_set_on();
    m.mouse.motion_handler(c.events);
    EXPECT_EQ(m.words(), std::vector<uint16_t>{c.word}) << c.what;
    EXPECT_EQ(m.mouse.horizontal_countdown(), 10) << c.what;
  }
}

TEST(MouseButtons, APressBetweenMovesKeepsTheirCount) {
  MouseSession m;
  m.mouse.m_set_on();
  m.rest_at(12, 40);
  m.move({0, 1, 9});
  m.press(3);
  m.move({0, 1, 1});
  EXPECT_EQ(m.words(), (std::vector<uint16_t>{kMouseEscWord, kRightWord}));
}

TEST(MouseBuffer, AFullBufferDropsMouseKeysAndKeepsTypedOnes) {
  MouseSession m;
  m.mouse.m_set_on();
  BiosKeyBuffer& bios = m.s.rt().keys.bios();
  for (int i = 0; i < BiosKeyBuffer::kCapacity; ++i) ASSERT_TRUE(bios.stuff(kTypedA));
  m.rest_at(12, 40);
  m.press(1);
  m.press(2);
  m.move({0, 1, 10});
  m.play();
  EXPECT_EQ(bios.size(), BiosKeyBuffer::kCapacity);
  for (int i = 0; i < BiosKeyBuffer::kCapacity; ++i) EXPECT_EQ(m.s.rt().keys.inkey(), 'a') << i;
  EXPECT_EQ(m.s.rt().keys.inkey(), 0);
  // With room again the next press gets through.
  m.press(3);
  EXPECT_EQ(m.words(), std::vector<uint16_t>{kMouseEscWord});
}

TEST(MouseKeyboard, KeysArriveInOrderWithTypedOnes) {
  MouseSession m;
  m.mouse.m_set_on();
  m.s.key('x');
  m.rest_at(12, 40);
  m.press(1);
  m.s.script().pause_ms(1500);
  m.press(3);
  m.move({1, 0, 10});
  m.move({-1, 0, 10});
  m.s.key('y');
  m.move({0, 1, 10});
  m.move({0, -1, 10});
  m.press(2);
  std::vector<int> got;
  for (int i = 0; i < 9; ++i) got.push_back(m.s.rt().keys.inkey(5));
  using namespace key;
  EXPECT_EQ(got, (std::vector<int>{'x', kEnter, kEsc, kDown, kUp, 'y', kRight, kLeft, kF1}));
  EXPECT_EQ(m.s.clock().ticks_ms(), 1500);  // the pause, and no other wait
}

TEST(MouseKeyboard, MiddleButtonRunsTheHelpKeyDuringAWait) {
  MouseSession m;
  m.mouse.m_set_on();
  std::vector<std::string> calls;
  m.s.rt().keys.set_key(key::kF1, [&](const std::string& proc, int line, const std::string& var) {
    calls.push_back(proc + "/" + std::to_string(line) + "/" + var);
  });
  m.rest_at(12, 40);
  m.press(2);
  m.press(1);
  EXPECT_EQ(m.s.rt().keys.wait_key("MENU_PROC", "OPT"), key::kEnter);
  EXPECT_EQ(calls, std::vector<std::string>{"MENU_PROC/0/OPT"});
}

}  // namespace
}  // namespace kova::shell
