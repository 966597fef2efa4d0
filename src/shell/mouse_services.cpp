// The mouse driver services: terminal reports turned into pointer cells, mickeys and
// handler calls, and the terminal's reports switched with the handler.
#include "shell/mouse_services.h"

#include <algorithm>
#include <limits>

namespace kova::shell {

namespace {

// The driver's counters are 16-bit; a long run of moves that nobody reads (click-map
// mode does not read them) stops at the edge instead of overflowing.
int add_clamped(int counter, int delta) {
  constexpr int kLow = std::numeric_limits<int16_t>::min();
  constexpr int kHigh = std::numeric_limits<int16_t>::max();
  return std::clamp(counter + delta, kLow, kHigh);
}

uint16_t button_bits(const MouseEvent& ev) {
  const bool press = ev.kind == MouseEvent::Kind::Press;
  const bool release = ev.kind == MouseEvent::Kind::Release;
  if (!press && !release) return 0;
  switch (ev.button) {
    case 1: return press ? MouseServices::kLeftPressed : MouseServices::kLeftReleased;
    case 2: return press ? MouseServices::kMiddlePressed : MouseServices::kMiddleReleased;
    case 3: return press ? MouseServices::kRightPressed : MouseServices::kRightReleased;
    default: return 0;  // a release that does not say which button
  }
}

}  // namespace

MouseServices::MouseServices(KeySource& terminal, bool driver_installed)
    : terminal_(terminal), installed_(driver_installed) {}

MouseServices::~MouseServices() {
  // The terminal must not call into a driver that is gone.
  if (reporting_) terminal_.set_mouse_hook({});
}

bool MouseServices::reset() {
  if (!installed_) return false;
  handler_ = {};
  mask_ = 0;
  pointer_shown_ = false;
  position_known_ = false;
  mickeys_h_ = mickeys_v_ = 0;
  follow_terminal();
  return true;
}

std::pair<int, int> MouseServices::motion_counters() {
  return {std::exchange(mickeys_h_, 0), std::exchange(mickeys_v_, 0)};
}

void MouseServices::set_handler(uint16_t mask, Handler handler) {
  if (!installed_) return;
  handler_ = std::move(handler);
  mask_ = handler_ ? mask : 0;
  follow_terminal();
}

void MouseServices::follow_terminal() {
  const bool want = handler_installed();
  if (want == reporting_) return;
  if (want) {
    terminal_.set_mouse_hook([this](const MouseEvent& ev) { deliver(ev); });
  } else {
    terminal_.set_mouse_hook({});
  }
  reporting_ = want;
}

void MouseServices::deliver(const MouseEvent& ev) {
  uint16_t events = button_bits(ev);
  // The first report after a reset has nothing to be measured from: it only tells
  // where the pointer is (counted as a move it would be a horizontal tie, and the
  // first vertical move would need one report more than the others).
  if (position_known_) {
    const int dcol = ev.col - col_;
    const int drow = ev.row - row_;
    mickeys_h_ = add_clamped(mickeys_h_, dcol * kMickeysPerColumn);
    mickeys_v_ = add_clamped(mickeys_v_, drow * kMickeysPerRow);
    if (dcol != 0 || drow != 0 || ev.kind == MouseEvent::Kind::Motion) events |= kMoved;
  }
  row_ = ev.row;
  col_ = ev.col;
  position_known_ = true;

  events &= mask_;
  if (events == 0) return;
  Handler handler = handler_;  // the handler may install another one
  handler(events);
}

}  // namespace kova::shell
