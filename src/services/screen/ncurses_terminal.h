// The real terminal, through ncursesw: raw mode, only changed cells drawn, every byte
// shown by its code page 437 glyph, 16 colours and blinking, a minimum of 80 x 25,
// keys read as raw bytes and decoded by KeyDecoder, mouse reports passed to the hook.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "services/files/clock.h"
#include "services/screen/key_decoder.h"
#include "services/screen/terminal.h"

namespace kova {

// The terminal cannot be used (no TERM, not a terminal, a second one opened).
struct TerminalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class NcursesTerminal : public Terminal {
 public:
  // Takes over the terminal on the given descriptors. Throws TerminalError.
  explicit NcursesTerminal(Clock& clock, int in_fd = 0, int out_fd = 1);
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void present() override;
  void bell() override;
  // Waits on the terminal and on resizes; throws InputEnded when the terminal closes.
  std::optional<int> poll_key(int64_t timeout_ms) override;
  // Reads what the terminal holds without waiting for more, and the rest of a sequence
  // begun in it (it follows within the escape gap), and drops the keys; mouse reports
  // among them go to the hook. A resize stays pending for the next poll.
  void discard_typed() override;
  void set_mouse_hook(MouseHook hook) override;
  void suspend() override;
  void resume() override;

  bool too_small() const { return too_small_; }

 private:
  struct Impl;
  void handle_resize();
  // Handles a resize the signal reported, if one is waiting.
  void take_resize();
  void show_size_message();
  void draw_cell(int row, int col, Cell c);
  void read_input(int64_t now);

  Clock& clock_;
  int in_fd_, out_fd_;
  std::unique_ptr<Impl> impl_;
  KeyDecoder decoder_;
  std::deque<InputEvent> events_;
  MouseHook mouse_hook_;
  bool mouse_on_ = false;
  bool suspended_ = false;
  bool too_small_ = false;
  // What the terminal shows now; `valid` false forces a cell to be drawn.
  std::array<Cell, Screen::kRows * Screen::kCols> shown_{};
  bool shown_valid_ = false;
  bool cursor_visible_ = false;
  int cursor_row_ = -1, cursor_col_ = -1;
};

}  // namespace kova
