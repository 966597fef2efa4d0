// A key source that plays a script: keys, pauses, mouse events and checkpoints that
// run when the program waits. Tests and the headless terminal use it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "services/files/clock.h"
#include "services/keys/key_source.h"

namespace kova {

class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(Clock& clock) : clock_(clock) {}

  // Each byte one key of that code.
  void keys(std::string_view bytes);
  void keys(std::initializer_list<int> codes);
  void key(int code);
  // The next item arrives only after this much time has passed.
  void pause_ms(int64_t ms);
  void mouse(const MouseEvent& ev);
  // Runs when the program next asks for a key, once every item before it is taken.
  void at_wait(std::function<void()> check);

  bool exhausted() const { return items_.empty(); }
  // Once the script has run out, a wait without limit ends the run at once; timed
  // waits (a program polling INKEY(n)) may pass up to this much time, or this many
  // polls, before the run ends too.
  void set_idle_limits(int64_t idle_ms, int64_t polls) {
    idle_limit_ms_ = idle_ms;
    idle_limit_polls_ = polls;
  }

  std::optional<int> poll_key(int64_t timeout_ms) override;
  void set_mouse_hook(MouseHook hook) override { hook_ = std::move(hook); }

 private:
  struct Pause {
    int64_t ms;
  };
  using Check = std::function<void()>;
  using Item = std::variant<int, Pause, MouseEvent, Check>;
  std::optional<int> idle(int64_t timeout_ms);

  Clock& clock_;
  std::deque<Item> items_;
  MouseHook hook_;
  int64_t idle_limit_ms_ = 10 * 60 * 1000;
  int64_t idle_limit_polls_ = 100000;
  int64_t idle_ms_ = 0;
  int64_t idle_polls_ = 0;
};

}  // namespace kova
