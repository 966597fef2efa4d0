// The mouse-to-keystroke driver: mouse movement becomes arrow keys and the buttons
// Enter, Esc and F1 (or a click types its cell's key), stuffed into the BIOS buffer.
#pragma once

#include <array>
#include <cstdint>

#include "services/keys/bios_buffer.h"
#include "services/keys/key_source.h"
#include "shell/mouse_functions.h"  // register_mouse_functions, for the owner of a MouseKeys
#include "shell/mouse_services.h"

namespace kova {
class Runtime;
}

namespace kova::shell {

// Key words stuffed by the driver (scan code x 256 + character).
inline constexpr uint16_t kMouseEnterWord = 0x1C0D;
inline constexpr uint16_t kMouseEscWord = 0x011B;
inline constexpr uint16_t kMouseF1Word = 0x3B00;

// The module's state lives as long as the object: the count-downs and directions
// persist across on and off, the click map for the life of the program. The handlers
// run on the program's thread, inside the keyboard's poll of the terminal.
class MouseKeys {
 public:
  static constexpr int kCountdownStart = 10;
  static constexpr int kMapCells = 2000;  // 25 rows x 80 columns, row-major
  static constexpr int kMapCols = 80;
  static constexpr int kMapRows = 25;
  // Event masks of the two handlers.
  static constexpr uint16_t kMotionMask = 0x2B;  // movement and the three presses
  static constexpr uint16_t kClickMask = 0x2A;   // the three presses

  // Keys go to `bios`; mouse reports come from `terminal`, through a driver that can
  // be told it is not installed.
  MouseKeys(KeySource& terminal, BiosKeyBuffer& bios, bool driver_installed = true);
  // Over the Runtime's terminal and BIOS buffer.
  explicit MouseKeys(Runtime& rt, bool driver_installed = true);

  // M_SET_ON(): resets the driver, sets the ratio 400/800 and installs the motion
  // handler; false (and nothing installed) without a driver. The pointer stays hidden.
  bool m_set_on();
  // M_SET_OFF(): resets the driver (no handler, no reports). True.
  bool m_set_off();
  // M_CLK_ON(): resets the driver, shows the pointer and installs the click-map
  // handler; false without a driver.
  bool m_clk_on();
  // M_CLK_OFF(): hides the pointer and resets the driver. True.
  bool m_clk_off();
  // M_CLK_MAP(start, count, key): the low 8 bits of key into `count` cells from cell
  // `start`. Raises RuntimeError (subscript range) and changes nothing unless
  // count >= 1 and 0 <= start and start + count <= 2000.
  void m_clk_map(int start, int count, int key);

  // The event routines, called by the driver with the events that occurred.
  void motion_handler(uint16_t events);
  void click_map_handler(uint16_t events);

  MouseServices& driver() { return driver_; }
  int vertical_countdown() const { return vertical_countdown_; }
  int horizontal_countdown() const { return horizontal_countdown_; }
  int pointer_row() const { return pointer_row_; }
  int pointer_col() const { return pointer_col_; }
  uint8_t map_cell(int cell) const { return click_map_.at(static_cast<size_t>(cell)); }
  int map_start() const { return map_start_; }
  int map_count() const { return map_count_; }

 private:
  // Appends a key word; a full buffer drops it and keeps the keys already there.
  void stuff(uint16_t word) { bios_.stuff(word); }

  MouseServices driver_;
  BiosKeyBuffer& bios_;
  uint8_t vertical_countdown_ = kCountdownStart;
  uint8_t horizontal_countdown_ = kCountdownStart;
  uint16_t horizontal_direction_ = 0;                                  // index into the scan codes: 0 right, 1 left
  uint16_t vertical_direction_ = 2;                                    // 2 down, 3 up
  static constexpr std::array<uint8_t, 4> kScanCodes{77, 75, 80, 72};  // Right Left Down Up
  int pointer_row_ = 0, pointer_col_ = 0;
  std::array<uint8_t, kMapCells> click_map_{};
  int map_start_ = 0, map_count_ = 0;
};

}  // namespace kova::shell
