// The terminal behind the screen and the keyboard: shows an attached Screen and
// delivers keys. Backends: headless (tests) and ncursesw (a real terminal).
#pragma once

#include <cstdint>

#include "services/files/clock.h"
#include "services/keys/key_source.h"
#include "services/screen/screen.h"

namespace kova {

class Terminal : public KeySource {
 public:
  // Time between two draws while the program works without waiting for a key: often
  // enough for a bar to grow smoothly, rarely enough to cost the work nothing.
  static constexpr int64_t kFrameMs = 40;

  explicit Terminal(Clock& clock) : frame_clock_(clock) {}

  // The screen this terminal shows; it is drawn before every wait for a key, and
  // during long work through keep_up(). The terminal must outlive the screen.
  void attach(Screen& screen) {
    screen_ = &screen;
    screen.damage_all();
    screen.set_change_hook([this] { keep_up(); });
  }
  Screen* attached() const { return screen_; }
  // Shows no screen from now on (the one shown is going away).
  void detach() {
    if (screen_) screen_->set_change_hook({});
    screen_ = nullptr;
  }
  // Draws what changed on the attached screen, and the cursor.
  virtual void present() = 0;
  // Draws what changed when the last draw is at least kFrameMs old: called on every
  // change of the screen and between the steps of long work, so that what the program
  // writes reaches the terminal at a steady rate even when no key is awaited.
  void keep_up() {
    if (!screen_ || !screen_->damaged()) return;
    if (frame_clock_.ticks_ms() - last_drawn_ms_ < kFrameMs) return;
    present();
  }
  // The terminal's bell (TONE has no other sound on a terminal).
  virtual void bell() = 0;
  // Hands the terminal to another program (RUN) in its normal mode, and takes it back
  // with the whole screen drawn again.
  virtual void suspend() {}
  virtual void resume() {}

 protected:
  // Each present() tells when it drew, for keep_up's pace.
  void drawn() { last_drawn_ms_ = frame_clock_.ticks_ms(); }

  Screen* screen_ = nullptr;

 private:
  Clock& frame_clock_;
  int64_t last_drawn_ms_ = 0;
};

}  // namespace kova
