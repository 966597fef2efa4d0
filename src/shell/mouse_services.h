// The mouse driver services the mouse-to-keystroke module relies on (reset, pointer,
// position, motion counters, event handler, mickey ratio), served from terminal reports.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "services/keys/key_source.h"

namespace kova::shell {

// A DOS-style mouse driver over a terminal's mouse reports. While an event handler is
// installed the terminal is asked for reports; a reset removes the handler and stops
// them. Each report updates the pointer cell and the motion counters, then calls the
// handler when the report holds an event of its mask.
class MouseServices {
 public:
  // Event bits of a handler's mask and of the events it is called with.
  static constexpr uint16_t kMoved = 1;
  static constexpr uint16_t kLeftPressed = 2;
  static constexpr uint16_t kLeftReleased = 4;
  static constexpr uint16_t kRightPressed = 8;
  static constexpr uint16_t kRightReleased = 16;
  static constexpr uint16_t kMiddlePressed = 32;
  static constexpr uint16_t kMiddleReleased = 64;
  // The pointer moves in a virtual screen of 8 x 8 pixels per text cell.
  static constexpr int kPixelsPerCell = 8;
  // Terminals report cells, not mouse travel: a cell counts as the mickeys a mouse
  // moves over it at the customary text-mode ratio. A cell is about twice as tall as
  // it is wide, so a movement at 45 degrees gives equal counts on both axes.
  static constexpr int kMickeysPerColumn = 8;
  static constexpr int kMickeysPerRow = 16;

  using Handler = std::function<void(uint16_t events)>;

  // `driver_installed` false plays a machine without a mouse driver: reset reports
  // none and the terminal is never asked for mouse reports.
  explicit MouseServices(KeySource& terminal, bool driver_installed = true);
  ~MouseServices();
  MouseServices(const MouseServices&) = delete;
  MouseServices& operator=(const MouseServices&) = delete;

  // Function 0: removes the handler, hides the pointer, zeroes the counters and forgets
  // where the pointer is. False when no driver is installed.
  bool reset();
  // Functions 1 and 2. A terminal draws its own pointer, so this is only remembered.
  void show_pointer() { pointer_shown_ = true; }
  void hide_pointer() { pointer_shown_ = false; }
  bool pointer_shown() const { return pointer_shown_; }
  // Function 3: the pointer position in pixels (column x 8, row x 8).
  std::pair<int, int> position() const { return {col_ * kPixelsPerCell, row_ * kPixelsPerCell}; }
  // Function 11: the mickeys moved since the previous call, horizontal and vertical,
  // signed (right and down positive); the counters start again at 0.
  std::pair<int, int> motion_counters();
  // Function 12: the handler called for the events of `mask`; an empty handler or an
  // empty mask installs none.
  void set_handler(uint16_t mask, Handler handler);
  bool handler_installed() const { return mask_ != 0 && handler_; }
  // Function 15. The pointer follows the terminal's cells whatever the ratio, so the
  // ratio is only remembered.
  void set_mickey_ratio(int horizontal, int vertical) { ratio_ = {horizontal, vertical}; }
  std::pair<int, int> mickey_ratio() const { return ratio_; }

  // A report from the terminal (the hook calls it; tests may too).
  void deliver(const MouseEvent& ev);

 private:
  void follow_terminal();

  KeySource& terminal_;
  const bool installed_;
  bool reporting_ = false;  // the terminal has our hook
  Handler handler_;
  uint16_t mask_ = 0;
  bool pointer_shown_ = false;
  bool position_known_ = false;
  int row_ = 0, col_ = 0;
  int mickeys_h_ = 0, mickeys_v_ = 0;
  std::pair<int, int> ratio_{8, 16};
};

}  // namespace kova::shell
