// Where keys come from: the interface a terminal backend offers the keyboard, and the
// mouse events it reports on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace kova {

struct MouseEvent {
  enum class Kind { Press, Release, Motion, WheelUp, WheelDown };
  Kind kind = Kind::Press;
  int button = 0;  // 1 left, 2 middle, 3 right; 0 none (motion without a button, release)
  int row = 0;     // text cell, from 0
  int col = 0;
  bool shift = false, alt = false, ctrl = false;
  bool operator==(const MouseEvent&) const = default;
};

// Called by the backend for every mouse event, while the keyboard polls for keys (so
// on the program's own thread). The shell's mouse driver turns events into key words.
using MouseHook = std::function<void(const MouseEvent&)>;

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits up to timeout_ms (negative: without limit) for the next input event. Returns
  // the key code of a key; nullopt when the time ran out or when the event was a mouse
  // event (already passed to the hook), so the caller looks at the BIOS buffer again.
  virtual std::optional<int> poll_key(int64_t timeout_ms) = 0;
  // Takes in and drops every key already typed and not yet handed out, without waiting
  // for keys to come (KEYBOARD replaces them). A mouse report among them still reaches
  // the hook, so the driver's pointer and counters stay true; the keys its handler
  // stuffs are type-ahead like the rest.
  virtual void discard_typed() = 0;
  // Installs (or, with an empty hook, removes) the receiver of mouse events.
  virtual void set_mouse_hook(MouseHook hook) = 0;
};

}  // namespace kova

namespace kova {

// Thrown by a key source when no key can ever come again: a test's key script ran out
// while the program waits, or the terminal went away. The harness (or main) catches it.
struct InputEnded {
  const char* reason = "input ended";
};

}  // namespace kova
