// The 15-key BIOS-style keyboard buffer that the mouse driver stuffs with key words
// (scan code * 256 + character), and the decoding of key words into key codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace kova {

// A ring of 16 words with head and tail, as in the BIOS data area: it is full when the
// slot after the tail is the head, so it holds at most 15 keys.
class BiosKeyBuffer {
 public:
  static constexpr int kSlots = 16;
  static constexpr int kCapacity = kSlots - 1;

  // Appends a key word; a full buffer drops it and returns false.
  bool stuff(uint16_t word);
  std::optional<uint16_t> take();
  bool empty() const { return head_ == tail_; }
  int size() const { return (tail_ - head_ + kSlots) % kSlots; }
  void clear() { head_ = tail_ = 0; }

 private:
  std::array<uint16_t, kSlots> words_{};
  int head_ = 0;
  int tail_ = 0;
};

// The program's key code for a key word: a character key (non-zero low byte other
// than 0xE0) is its character; a special key is looked up by scan code. Unknown scan
// codes give nullopt.
std::optional<int> decode_key_word(uint16_t word);

}  // namespace kova
