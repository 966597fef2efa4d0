// The terminal behind the screen and the keyboard: shows an attached Screen and
// delivers keys. Backends: headless (tests) and ncursesw (a real terminal).
#pragma once

#include "services/keys/key_source.h"
#include "services/screen/screen.h"

namespace kova {

class Terminal : public KeySource {
 public:
  // The screen this terminal shows; it is drawn before every wait for a key.
  void attach(Screen& screen) {
    screen_ = &screen;
    screen.damage_all();
  }
  Screen* attached() const { return screen_; }
  // Draws what changed on the attached screen, and the cursor.
  virtual void present() = 0;
  // The terminal's bell (TONE has no other sound on a terminal).
  virtual void bell() = 0;
  // Hands the terminal to another program (RUN) in its normal mode, and takes it back
  // with the whole screen drawn again.
  virtual void suspend() {}
  virtual void resume() {}

 protected:
  Screen* screen_ = nullptr;
};

}  // namespace kova
