// Turns the bytes a terminal sends into the program's key codes and mouse events: a
// pure state machine fed bytes and the time they arrived, so a lone Esc is told from
// the start of a sequence by a gap of 50 ms, and tests need no terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/keys/key_source.h"

namespace kova {

struct InputEvent {
  enum class Kind { Key, Mouse };
  Kind kind = Kind::Key;
  int key = 0;
  MouseEvent mouse{};
  static InputEvent of_key(int k) { return {Kind::Key, k, {}}; }
  static InputEvent of_mouse(const MouseEvent& m) { return {Kind::Mouse, 0, m}; }
  bool operator==(const InputEvent&) const = default;
};

class KeyDecoder {
 public:
  // An Esc followed by nothing for this long is the Esc key.
  static constexpr int64_t kEscapeGapMs = 50;
  // Longer sequences are not keys: they are dropped.
  static constexpr size_t kMaxSequence = 32;

  // One byte that arrived at now_ms; decoded events are appended to out.
  void feed(uint8_t byte, int64_t now_ms, std::vector<InputEvent>& out);
  // No byte came until now_ms: completes a lone Esc (or drops a sequence cut short)
  // once kEscapeGapMs have passed since the last byte.
  void idle(int64_t now_ms, std::vector<InputEvent>& out);
  // A sequence has begun and waits for more bytes or for the gap.
  bool pending() const { return state_ != State::Ground; }
  // The time at which idle() will complete what is pending.
  int64_t deadline_ms() const { return last_byte_ms_ + kEscapeGapMs; }

 private:
  enum class State { Ground, Escape, Csi, Ss3, LinuxFunction, X10Mouse, Utf8 };
  void ground(uint8_t byte, std::vector<InputEvent>& out);
  void escape(uint8_t byte, std::vector<InputEvent>& out);
  void csi(uint8_t byte, std::vector<InputEvent>& out);
  void ss3(uint8_t byte, std::vector<InputEvent>& out);
  void utf8(uint8_t byte, std::vector<InputEvent>& out);
  void dispatch_csi(char final, std::vector<InputEvent>& out);
  void dispatch_x10(std::vector<InputEvent>& out);
  void finish() {
    state_ = State::Ground;
    seq_.clear();
  }

  State state_ = State::Ground;
  std::string seq_;  // bytes after ESC [ (or ESC O), or of the UTF-8 character
  int utf8_needed_ = 0;
  char32_t utf8_cp_ = 0;
  int64_t last_byte_ms_ = 0;
};

}  // namespace kova
