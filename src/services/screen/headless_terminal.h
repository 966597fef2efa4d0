// A terminal without a terminal, for tests: keeps the grid a person would see after
// each draw and plays a key script on the virtual clock.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "services/files/clock.h"
#include "services/keys/scripted_keys.h"
#include "services/screen/terminal.h"

namespace kova {

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(Clock& clock) : script_(clock) {}

  // Keys, pauses, mouse events and checkpoints to play.
  ScriptedKeys& script() { return script_; }

  void present() override;
  void bell() override { ++bells_; }
  std::optional<int> poll_key(int64_t timeout_ms) override;
  void set_mouse_hook(MouseHook hook) override { script_.set_mouse_hook(std::move(hook)); }

  // What the last draw showed.
  Cell cell(int row, int col) const;
  std::string text(int row, int col, int len) const;  // code page 437 bytes
  std::vector<std::string> lines_utf8() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  // How many cells the draws have written so far (only changed ones are drawn).
  long cells_drawn() const { return cells_drawn_; }
  int bells() const { return bells_; }

 private:
  ScriptedKeys script_;
  std::array<Cell, Screen::kRows * Screen::kCols> shown_{};
  bool cursor_visible_ = true;
  int cursor_row_ = 0, cursor_col_ = 0;
  long cells_drawn_ = 0;
  int bells_ = 0;
};

}  // namespace kova
