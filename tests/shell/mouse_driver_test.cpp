// Switching the mouse driver on and off: terminal reports follow the handler, no
// driver installs nothing, state that persists, and the counters fed by cell moves.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "mouse_fixture.h"
#include "services/keys/bios_buffer.h"
#include "services/keys/key_source.h"
#include "shell/mouse.h"
#include "shell/mouse_services.h"

namespace kova::shell {
namespace {

using test::mouse_at;
using test::MouseSession;
using test::Moves;
using Kind = MouseEvent::Kind;

// A terminal that only keeps the hook it was given, as a real one keeps its reports
// switched on while it has one.
struct HookKeeper : KeySource {
  std::optional<int> poll_key(int64_t) override { return std::nullopt; }
  void discard_typed() override {}
  void set_mouse_hook(MouseHook h) override {
    hook = std::move(h);
    ++switches;
  }
  bool reporting() const { return static_cast<bool>(hook); }
  MouseHook hook;
  int switches = 0;
};

TEST(MouseDriver, ReportsAreAskedForOnlyWhileAHandlerIsInstalled) {
  HookKeeper term;
  BiosKeyBuffer bios;
  {
    MouseKeys mouse(term, bios);
    EXPECT_FALSE(term.reporting());
    EXPECT_TRUE(mouse.m_set_on());
    ASSERT_TRUE(term.reporting());
    EXPECT_FALSE(mouse.driver().pointer_shown());
    EXPECT_EQ(mouse.driver().mickey_ratio(), (std::pair{400, 800}));
    term.hook(mouse_at(3, 3, Kind::Press, 1));
    EXPECT_EQ(bios.take(), kMouseEnterWord);

    EXPECT_TRUE(mouse.m_set_off());
    EXPECT_FALSE(term.reporting());
    EXPECT_TRUE(mouse.m_set_off());  // off twice is harmless
    EXPECT_FALSE(term.reporting());

    EXPECT_TRUE(mouse.m_clk_on());
    EXPECT_TRUE(term.reporting());
    EXPECT_TRUE(mouse.driver().pointer_shown());
    EXPECT_TRUE(mouse.m_clk_off());
    EXPECT_FALSE(term.reporting());
    EXPECT_FALSE(mouse.driver().pointer_shown());
    mouse.m_set_on();
  }
  // A driver that goes away takes its hook with it.
  EXPECT_FALSE(term.reporting());
  EXPECT_TRUE(bios.empty());
}

TEST(MouseDriver, WithoutADriverNothingIsInstalled) {
  HookKeeper term;
  BiosKeyBuffer bios;
  MouseKeys mouse(term, bios, /*driver_installed=*/false);
  EXPECT_FALSE(mouse.m_set_on());
  EXPECT_FALSE(mouse.m_clk_on());
  EXPECT_TRUE(mouse.m_set_off());
  EXPECT_TRUE(mouse.m_clk_off());
  EXPECT_EQ(term.switches, 0);

  // Through a scripted terminal: the reports go nowhere and the keys still work.
  MouseSession m(/*driver_installed=*/false);
  EXPECT_FALSE(m.mouse.m_set_on());
  m.rest_at(12, 40);
  m.press(1);
  m.move({0, 1, 10});
  m.s.key('k');
  EXPECT_EQ(m.s.rt().keys.inkey(1), 'k');
  EXPECT_TRUE(m.s.rt().keys.bios().empty());
}

TEST(MouseDriver, ReportsWhileOffAreIgnored) {
  MouseSession m;
  m.mouse.m_set_on();
  m.mouse.m_set_off();
  m.rest_at(12, 40);
  m.press(1);
  m.move({0, 1, 10});
  EXPECT_EQ(m.words(), std::vector<uint16_t>{});
  EXPECT_EQ(m.mouse.horizontal_countdown(), 10);
}

TEST(MouseDriver, CountdownsPersistAcrossOffAndOn) {
  MouseSession m;
  m.mouse.m_set_on();
  m.rest_at(12, 40);
  m.move({0, 1, 6});
  m.play();
  m.mouse.m_set_off();
  m.mouse.m_set_on();
  m.rest_at(12, 46);
  m.move({0, 1, 3});
  EXPECT_EQ(m.words(), std::vector<uint16_t>{});
  m.move({0, 1, 1});
  EXPECT_EQ(m.words(), std::vector<uint16_t>{0x4D00});
}

// Terminals report cells: the first report after a reset has no cell to be measured
// from, so it only places the pointer; the first vertical move takes ten reports, as
// every other.
TEST(MouseDriver, FirstReportAfterAResetOnlyPlacesThePointer) {
  MouseSession m;
  m.mouse.m_set_on();
  m.s.script().mouse(mouse_at(12, 40, Kind::Motion));
  m.move({1, 0, 9});  // on down from row 12, column 40
  m.play();
  EXPECT_EQ(m.mouse.horizontal_countdown(), 10);
  EXPECT_EQ(m.mouse.vertical_countdown(), 1);
  EXPECT_EQ(m.words(), std::vector<uint16_t>{});
  m.move({1, 0, 1});
  EXPECT_EQ(m.words(), std::vector<uint16_t>{0x5000});
}

TEST(MouseServicesCounters, CellMovesBecomeMickeys) {
  HookKeeper term;
  MouseServices driver(term);
  std::vector<uint16_t> calls;
  ASSERT_TRUE(driver.reset());
  driver.set_handler(MouseServices::kMoved | MouseServices::kLeftPressed,
                     [&](uint16_t events) { calls.push_back(events); });
  driver.deliver(mouse_at(4, 10, Kind::Motion));
  EXPECT_EQ(driver.motion_counters(), (std::pair{0, 0}));
  driver.deliver(mouse_at(6, 7, Kind::Motion));
  driver.deliver(mouse_at(5, 9, Kind::Release, 1));  // not in the mask, but a move
  EXPECT_EQ(driver.motion_counters(), (std::pair{-1 * 8, 1 * 16}));
  EXPECT_EQ(driver.motion_counters(), (std::pair{0, 0}));
  EXPECT_EQ(driver.position(), (std::pair{9 * 8, 5 * 8}));
  driver.deliver(mouse_at(5, 9, Kind::Press, 1));
  driver.deliver(mouse_at(5, 9, Kind::Release, 1));  // neither moved nor in the mask
  using S = MouseServices;
  // The first report only placed the pointer.
  EXPECT_EQ(calls, (std::vector<uint16_t>{S::kMoved, S::kMoved, S::kLeftPressed}));

  // Counters that nobody reads stop at the 16-bit edge.
  for (int i = 1; i <= 5; ++i) driver.deliver(mouse_at(i * 1000, 0, Kind::Motion));
  EXPECT_EQ(driver.motion_counters().second, 32767);
  for (int i = 4; i >= -1; --i) driver.deliver(mouse_at(i * 1000, 0, Kind::Motion));
  EXPECT_EQ(driver.motion_counters().second, -32768);
}

}  // namespace
}  // namespace kova::shell
