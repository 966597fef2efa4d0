// Helpers of the mouse driver tests: a session whose terminal plays mouse reports into
// a MouseKeys, and the key words that land in the BIOS buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "services/keys/key_source.h"
#include "shell/mouse.h"
#include "support/session/session.h"

namespace kova::shell::test {

inline MouseEvent mouse_at(int row, int col, MouseEvent::Kind kind, int button = 0) {
  MouseEvent ev;
  ev.kind = kind;
  ev.button = button;
  ev.row = row;
  ev.col = col;
  return ev;
}

// Cell moves of the pointer: `times` motion reports, each `drow` rows and `dcol`
// columns on from the last.
struct Moves {
  int drow, dcol, times;
};

class MouseSession {
 public:
  explicit MouseSession(bool driver_installed = true) : mouse(s.rt(), driver_installed) {}

  // A release reports where the pointer rests without being an event of either handler.
  void rest_at(int row, int col) {
    row_ = row;
    col_ = col;
    s.script().mouse(mouse_at(row, col, MouseEvent::Kind::Release));
  }
  void move(const Moves& m) {
    for (int i = 0; i < m.times; ++i) {
      row_ += m.drow;
      col_ += m.dcol;
      s.script().mouse(mouse_at(row_, col_, MouseEvent::Kind::Motion));
    }
  }
  void press(int button) { s.script().mouse(mouse_at(row_, col_, MouseEvent::Kind::Press, button)); }
  void click(int row, int col, int button = 1) {
    row_ = row;
    col_ = col;
    press(button);
  }
  // Lets the terminal hand every scripted report to the driver, as the keyboard's
  // polls do.
  void play() {
    while (!s.script().exhausted()) s.terminal().poll_key(0);
  }
  // Plays the script and takes every key word out of the BIOS buffer.
  std::vector<uint16_t> words() {
    play();
    std::vector<uint16_t> out;
    while (auto w = s.rt().keys.bios().take()) out.push_back(*w);
    return out;
  }

  kova::test::Session s;
  MouseKeys mouse;

 private:
  int row_ = 12, col_ = 40;
};

}  // namespace kova::shell::test
