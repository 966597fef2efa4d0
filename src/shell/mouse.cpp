// The mouse-to-keystroke driver: switching it on and off, the motion and click-map
// event routines, and the click map.
#include "shell/mouse.h"

#include "services/runtime/runtime.h"
#include "services/value/error.h"

namespace kova::shell {

namespace {

// The pointer crawls: the keys come from the counters, not from where it points.
constexpr int kRatioHorizontal = 400;
constexpr int kRatioVertical = 800;

uint16_t scan_word(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

}  // namespace

MouseKeys::MouseKeys(KeySource& terminal, BiosKeyBuffer& bios, bool driver_installed)
    : driver_(terminal, driver_installed), bios_(bios) {}

MouseKeys::MouseKeys(Runtime& rt, bool driver_installed)
    : MouseKeys(rt.os.terminal, rt.keys.bios(), driver_installed) {}

bool MouseKeys::m_set_on() {
  if (!driver_.reset()) return false;
  driver_.set_mickey_ratio(kRatioHorizontal, kRatioVertical);
  driver_.set_handler(kMotionMask, [this](uint16_t events) { motion_handler(events); });
  return true;
}

bool MouseKeys::m_set_off() {
  driver_.reset();
  return true;
}

bool MouseKeys::m_clk_on() {
  if (!driver_.reset()) return false;
  driver_.show_pointer();
  driver_.set_handler(kClickMask, [this](uint16_t events) { click_map_handler(events); });
  return true;
}

bool MouseKeys::m_clk_off() {
  driver_.hide_pointer();
  driver_.reset();
  return true;
}

void MouseKeys::m_clk_map(int start, int count, int key) {
  // Checked before anything is written: cells outside the map would be other memory.
  if (count < 1 || start < 0 || start > kMapCells - count)
    throw RuntimeError(ErrorKind::SubscriptRange, "M_CLK_MAP(_1,_2,_3)",
                       {Value::num(start), Value::num(count), Value::num(key)});
  map_start_ = start;
  map_count_ = count;
  const auto code = static_cast<uint8_t>(key & 0xFF);
  for (int i = 0; i < count; ++i) click_map_[static_cast<size_t>(start + i)] = code;
}

void MouseKeys::motion_handler(uint16_t events) {
  // One key per call, the left button first.
  if (events & MouseServices::kLeftPressed) return stuff(kMouseEnterWord);
  if (events & MouseServices::kRightPressed) return stuff(kMouseEscWord);
  if (events & MouseServices::kMiddlePressed) return stuff(kMouseF1Word);

  auto [h, v] = driver_.motion_counters();
  horizontal_direction_ = 0;
  vertical_direction_ = 2;
  if (h < 0) {
    horizontal_direction_ = 1;
    h = -h;
  }
  if (v < 0) {
    vertical_direction_ = 3;
    v = -v;
  }
  uint16_t direction = 0;
  if (h >= v) {  // a tie, no movement included, counts as horizontal
    if (--horizontal_countdown_ != 0) return;
    direction = horizontal_direction_;
  } else {
    if (--vertical_countdown_ != 0) return;
    direction = vertical_direction_;
  }
  horizontal_countdown_ = kCountdownStart;
  vertical_countdown_ = kCountdownStart;
  stuff(scan_word(kScanCodes[direction]));
}

void MouseKeys::click_map_handler(uint16_t /*events: every button acts alike*/) {
  const auto [x, y] = driver_.position();
  pointer_col_ = x >> 3;
  pointer_row_ = y >> 3;
  // A terminal may be larger than the map: a click past its last row or column types
  // nothing rather than a key of the next row.
  if (pointer_col_ < 0 || pointer_col_ >= kMapCols || pointer_row_ < 0 || pointer_row_ >= kMapRows) return;
  const uint8_t c = click_map_[static_cast<size_t>(pointer_row_ * kMapCols + pointer_col_)];
  if (c != 0) stuff(c);
}

}  // namespace kova::shell
