// Click-map mode (a click types its cell's key) and the driver's functions as the
// procedures call them: M_CLK_MAP's arguments and errors, M_SET_ON/M_SET_OFF by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse_fixture.h"
#include "services/value/error.h"
#include "shell/mouse.h"
#include "shell/mouse_functions.h"

namespace kova::shell {
namespace {

using test::mouse_at;
using test::MouseSession;
using Kind = MouseEvent::Kind;

// Drives a scripted terminal through MouseSession and checks the key words that reach the BIOS
// buffer, first by direct calls on MouseKeys, then through expressions the runtime evaluates. The
// map is a flat run of 2000 cells, 80 to a row, so row 3, column 5 is cell 3 * 80 + 5 = 245. A
// click only queues a report in the script; words() or a keyboard read plays it. What counts is
// therefore the mode in force when the report is played, not when it is queued.
TEST(MouseClickMap, AClickTypesItsCellsKey) {
  struct Case {
    std::string what;
    int row, col, button;
    std::vector<uint16_t> words;
  };
  const std::vector<Case> cases = {
      {"row 2, first column", 2, 0, 1, {0x000D}},
      {"row 2, last column, right button", 2, 79, 3, {0x000D}},
      {"row 2, middle button", 2, 40, 2, {0x000D}},
      {"end of row 1", 1, 79, 1, {}},
      {"start of row 3", 3, 0, 1, {}},
      {"a cell of its own", 3, 5, 1, {0x0058}},
      // Past the map's last column: nothing, not the key of a cell on the next row.
      {"past column 79", 2, 85, 1, {}},
      {"past row 24", 30, 0, 1, {}},
  };
  for (const Case& c : cases) {
    MouseSession m;
    ASSERT_TRUE(m.mouse.m_clk_on());
    // Cells 160 to 239 are exactly row 2, so its neighbours, cell 159 (row 1, column 79) and cell
    // 240 (row 3, column 0), stay empty.
    m.mouse.m_clk_map(160, 80, 13);
    // Without a column check, row 2, column 85 would also land here: 2 * 80 + 85 = 245, and that
    // case would type X.
    m.mouse.m_clk_map(245, 1, 'X');  // row 3, column 5
    m.click(c.row, c.col, c.button);
    EXPECT_EQ(m.words(), c.words) << c.what;
    // The pointer position follows the report even when the click lies off the map and types
    // nothing.
    EXPECT_EQ(m.mouse.pointer_row(), c.row) << c.what;
    EXPECT_EQ(m.mouse.pointer_col(), c.col) << c.what;
  }
}

TEST(MouseClickMap, MovesAndReleasesTypeNothing) {
  MouseSession m;
  m.mouse.m_clk_on();
  // With all 2000 cells filled, a move or release mistaken for a click would type M wherever it
  // happens.
  m.mouse.m_clk_map(0, 2000, 'M');
  m.rest_at(12, 40);
  m.move({0, 1, 30});
  m.s.script().mouse(mouse_at(12, 70, Kind::Release, 1));
  EXPECT_EQ(m.words(), std::vector<uint16_t>{});
}

TEST(MouseClickMap, TheKeyboardReturnsTheCharacter) {
  MouseSession m;
  m.mouse.m_clk_on();
  m.mouse.m_clk_map(0, 1, 256 + 'B');  // the low 8 bits
  m.mouse.m_clk_map(1, 1, 224);        // no grey-key marker without a scan code
  m.mouse.m_clk_map(1999, 1, 13);
  m.click(0, 0);
  m.click(0, 1);
  m.click(24, 79);
  Keyboard& keys = m.s.rt().keys;
  EXPECT_EQ(keys.inkey(1), 'B');
  EXPECT_EQ(keys.inkey(1), 224);
  EXPECT_EQ(keys.inkey(1), 13);
}

TEST(MouseClickMap, SwitchingModesChangesWhatAClickMeans) {
  MouseSession m;
  m.mouse.m_clk_on();
  m.mouse.m_clk_map(0, 80, 'A');
  m.click(0, 10);
  // words() has to play the first click here; left in the script, it would be played after
  // m_set_on() and type the Enter word instead.
  EXPECT_EQ(m.words(), std::vector<uint16_t>{'A'});
  m.mouse.m_set_on();
  m.click(0, 10);
  EXPECT_EQ(m.words(), std::vector<uint16_t>{kMouseEnterWord});
  // The map outlives both modes.
  m.mouse.m_set_off();
  m.mouse.m_clk_on();
  m.click(0, 11);
  EXPECT_EQ(m.words(), std::vector<uint16_t>{'A'});
}

struct MouseFunctions : ::testing::Test {
  MouseFunctions() { register_mouse_functions(rt, m.mouse); }
  MouseSession m;
  // Refers into m, so m must stay declared before it.
  Runtime& rt = m.s.rt();
};

TEST_F(MouseFunctions, ClkMapTakesWholeNumbers) {
  // Fractions are cut, not rounded: start 10, count 2, key 66. Rounding would give start 11 and
  // count 3.
  EXPECT_TRUE(rt.eval("M_CLK_MAP(10.7, 2.9, 66.2)").truth());
  EXPECT_EQ(m.mouse.map_cell(9), 0);
  EXPECT_EQ(m.mouse.map_cell(10), 'B');
  EXPECT_EQ(m.mouse.map_cell(11), 'B');
  EXPECT_EQ(m.mouse.map_cell(12), 0);
  EXPECT_EQ(m.mouse.map_start(), 10);
  EXPECT_EQ(m.mouse.map_count(), 2);
  // -1 keeps its low 8 bits, 255, and the last cell is still a valid start.
  EXPECT_TRUE(rt.eval("M_CLK_MAP(1999, 1, -1)").truth());
  EXPECT_EQ(m.mouse.map_cell(1999), 255);
}

TEST_F(MouseFunctions, ClkMapRefusesCellsOutsideTheMap) {
  struct Case {
    std::string call;
    ErrorKind kind;
  };
  // Start and count must fit together: 1990 + 11 is one past 2000. 65536 + 5 would wrap to cell 5
  // in 16 bits, and the product, 10 to the 27th, exceeds a 64-bit integer, so the range must be
  // checked before narrowing.
  const std::vector<Case> cases = {
      {"M_CLK_MAP(1990, 11, 65)", ErrorKind::SubscriptRange},
      {"M_CLK_MAP(0, 2001, 65)", ErrorKind::SubscriptRange},
      {"M_CLK_MAP(0, 0, 65)", ErrorKind::SubscriptRange},
      {"M_CLK_MAP(5, -3, 65)", ErrorKind::SubscriptRange},
      {"M_CLK_MAP(-1, 2, 65)", ErrorKind::SubscriptRange},
      {"M_CLK_MAP(2000, 1, 65)", ErrorKind::SubscriptRange},
      {"M_CLK_MAP(65536 + 5, 1, 65)", ErrorKind::SubscriptRange},
      {"M_CLK_MAP(1000000000 * 1000000000 * 1000000000, 1, 65)", ErrorKind::SubscriptRange},
      {"M_CLK_MAP('0', 1, 65)", ErrorKind::TypeMismatch},
      {"M_CLK_MAP(0, 1)", ErrorKind::TypeMismatch},
      {"M_CLK_MAP(0, 1, .T.)", ErrorKind::TypeMismatch},
  };
  // A known range, cells 100 to 102, against which a refused call's side effects show.
  m.mouse.m_clk_map(100, 3, 'K');
  for (const Case& c : cases) {
    try {
      rt.eval(c.call);
      // Records the failure without leaving the loop, so the remaining calls are still tried.
      ADD_FAILURE() << c.call << " raised nothing";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.call;
      EXPECT_EQ(e.model(), "M_CLK_MAP(_1,_2,_3)") << c.call;
    }
    // A refused call must write no cell at all, not even the part of its range that fits, as 1990
    // to 1999 would.
    for (int cell = 0; cell < MouseKeys::kMapCells; ++cell)
      ASSERT_EQ(m.mouse.map_cell(cell), cell >= 100 && cell < 103 ? 'K' : 0) << c.call << " cell " << cell;
    EXPECT_EQ(m.mouse.map_start(), 100) << c.call;
    EXPECT_EQ(m.mouse.map_count(), 3) << c.call;
  }
}

TEST_F(MouseFunctions, ClkMapErrorsGoToTheHandler) {
  std::vector<ErrorKind> seen;
  rt.errors.set_handler([&](const RuntimeError& e) {
    seen.push_back(e.kind());
    // The first error is answered with a substitute value, the second with a retry.
    return seen.size() == 1 ? ErrorOutcome::substitute(Value::num(7)) : ErrorOutcome::retry();
  });
  EXPECT_EQ(rt.eval("M_CLK_MAP(0, 2001, 65)").number(), 7);
  // The retry yields false instead of running the call again: the handler is entered twice in all,
  // once per expression.
  EXPECT_FALSE(rt.eval("M_CLK_MAP('x', 1, 65)").truth());
  EXPECT_EQ(seen, (std::vector<ErrorKind>{ErrorKind::SubscriptRange, ErrorKind::TypeMismatch}));
  EXPECT_EQ(m.mouse.map_cell(0), 0);
}

TEST_F(MouseFunctions, OnAndOffByName) {
  EXPECT_TRUE(rt.eval("M_SET_ON()").truth());
  m.rest_at(12, 40);
  m.press(1);
  EXPECT_EQ(m.words(), std::vector<uint16_t>{kMouseEnterWord});
  // F_EXIT and the recovery path find M_SET_OFF in the registry.
  auto off = rt.funcs.find("M_SET_OFF");
  ASSERT_NE(off, nullptr);
  // Calls the registered body directly with no arguments, bypassing the expression parser.
  EXPECT_TRUE(off->body(rt.expr(), {}).truth());
  m.press(1);
  EXPECT_EQ(m.words(), std::vector<uint16_t>{});

  EXPECT_TRUE(rt.eval("M_CLK_ON()").truth());
  EXPECT_TRUE(rt.eval("M_CLK_MAP(160, 80, 13)").truth());
  m.click(2, 33);
  EXPECT_EQ(m.words(), std::vector<uint16_t>{0x000D});
  EXPECT_TRUE(rt.eval("M_CLK_OFF()").truth());
  // This same cell typed Enter just above, so the empty result comes from M_CLK_OFF, not from the
  // map.
  m.click(2, 33);
  EXPECT_EQ(m.words(), std::vector<uint16_t>{});
}

// Without a driver the two switch-on calls answer false, while switching off still answers true,
// so callers may switch off unconditionally.
TEST(MouseFunctionsNoDriver, OnReportsNoMouse) {
  MouseSession m(/*driver_installed=*/false);
  register_mouse_functions(m.s.rt(), m.mouse);
  Runtime& rt = m.s.rt();
  EXPECT_FALSE(rt.eval("M_SET_ON()").truth());
  EXPECT_FALSE(rt.eval("M_CLK_ON()").truth());
  EXPECT_TRUE(rt.eval("M_SET_OFF()").truth());
  EXPECT_TRUE(rt.eval("M_CLK_OFF()").truth());
}

}  // namespace
}  // namespace kova::shell
