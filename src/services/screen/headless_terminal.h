// A terminal without a terminal, for tests: keeps the grid a person would see after
// each draw and plays a key script on the virtual clock.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "services/files/clock.h"
#include "services/keys/scripted_keys.h"
#include "services/screen/terminal.h"

namespace kova {

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(Clock& clock) : Terminal(clock), script_(clock) {}

  // Keys, pauses, mouse events and checkpoints to play.
  ScriptedKeys& script() { return script_; }

  void present() override;
  void bell() override { ++bells_; }
  std::optional<int> poll_key(int64_t timeout_ms) override;
  void discard_typed() override { script_.discard_typed(); }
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
  // How many times the screen was drawn, and a check run after each draw: a test
  // watches long work through them.
  long frames() const { return frames_; }
  void on_frame(std::function<void()> check) { on_frame_ = std::move(check); }

 private:
  ScriptedKeys script_;
  std::array<Cell, Screen::kRows * Screen::kCols> shown_{};
  bool cursor_visible_ = true;
  int cursor_row_ = 0, cursor_col_ = 0;
  long cells_drawn_ = 0;
  int bells_ = 0;
  long frames_ = 0;
  std::function<void()> on_frame_;
};

}  // namespace kova
