// A key source that plays a script: keys, bursts, pauses, mouse events and checkpoints
// that run when the program waits. Tests and the headless terminal use it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <variant>
#include <vector>

#include "services/files/clock.h"
#include "services/keys/key_source.h"

namespace kova {

class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(Clock& clock) : clock_(clock) {}

  // A person types after seeing the screen: each key is typed only when the program
  // asks for one, so a KEYBOARD before that leaves it alone. Each byte one key.
  void keys(std::string_view bytes);
  void keys(std::initializer_list<int> codes);
  void key(int code);
  // Keys typed at once, ahead of the program: typed as soon as every item before them
  // is taken, they wait as type-ahead until read, and KEYBOARD replaces those not yet
  // read (all of them when it comes first).
  void burst(std::string_view bytes);
  void burst(std::initializer_list<int> codes);
  // The next item arrives only after this much time has passed.
  void pause_ms(int64_t ms);
  void mouse(const MouseEvent& ev);
  // Runs when the program next asks for a key, once every item before it is taken.
  void at_wait(std::function<void()> check);

  bool exhausted() const { return items_.empty() && typed_.empty(); }
  // Once the script has run out, a wait without limit ends the run at once; timed
  // waits (a program polling INKEY(n)) may pass up to this much time, or this many
  // polls, before the run ends too.
  void set_idle_limits(int64_t idle_ms, int64_t polls) {
    idle_limit_ms_ = idle_ms;
    idle_limit_polls_ = polls;
  }

  std::optional<int> poll_key(int64_t timeout_ms) override;
  // Drops the keys of a burst not yet read, and a burst the script has reached; keys
  // still to be typed, and those behind a pause or a checkpoint, stay in the script.
  void discard_typed() override;
  void set_mouse_hook(MouseHook hook) override { hook_ = std::move(hook); }

 private:
  struct Pause {
    int64_t ms;
  };
  struct Burst {
    std::vector<int> codes;
  };
  using Check = std::function<void()>;
  using Item = std::variant<int, Pause, MouseEvent, Check, Burst>;
  std::optional<int> idle(int64_t timeout_ms);

  Clock& clock_;
  std::deque<Item> items_;
  std::deque<int> typed_;  // the rest of a burst, typed and not yet read
  MouseHook hook_;
  int64_t idle_limit_ms_ = 10 * 60 * 1000;
  int64_t idle_limit_polls_ = 100000;
  int64_t idle_ms_ = 0;
  int64_t idle_polls_ = 0;
};

}  // namespace kova
