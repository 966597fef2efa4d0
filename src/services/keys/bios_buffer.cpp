// The BIOS-style ring buffer and the PC scan-code table of the special keys.
#include "services/keys/bios_buffer.h"

#include "services/keys/key_codes.h"

namespace kova {

bool BiosKeyBuffer::stuff(uint16_t word) {
  // Equal head and tail mean empty, so one slot stays free to tell full from empty: with head 0
  // and tail 15, next is 0 and the buffer is full.
  int next = (tail_ + 1) % kSlots;
  if (next == head_) return false;
  words_[static_cast<size_t>(tail_)] = word;
  tail_ = next;
  return true;
}

std::optional<uint16_t> BiosKeyBuffer::take() {
  if (empty()) return std::nullopt;
  uint16_t w = words_[static_cast<size_t>(head_)];
  head_ = (head_ + 1) % kSlots;
  return w;
}

namespace {

bool is_letter_scan(int scan) {
  // The three letter rows, the same ranges letter_scan_code() builds; the codes between them are
  // not letters.
  return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32);
}

std::optional<int> decode_scan(int scan) {
  using namespace key;
  // Matches alt_letter(): P has scan code 0x19, giving 256 + 25 = 281.
  if (is_letter_scan(scan)) return 256 + scan;
  if (scan == 0x3B) return kF1;
  // Each range is turned into a key number from 1: 0x3C gives 2, so F2 is -1, and 0x44 gives 10,
  // so F10 is -9.
  if (scan >= 0x3C && scan <= 0x44) return function_key(scan - 0x3B + 1);
  if (scan >= 0x54 && scan <= 0x5D) return shift_function_key(scan - 0x54 + 1);
  if (scan >= 0x5E && scan <= 0x67) return ctrl_function_key(scan - 0x5E + 1);
  if (scan >= 0x68 && scan <= 0x71) return alt_function_key(scan - 0x68 + 1);
  switch (scan) {
    case 0x01: return kEsc;
    case 0x1C: return kEnter;
    // A plain Tab word carries character 9 and is decoded before the scan code matters.
    case 0x0F: return kShiftTab;
    case 0x47: return kHome;
    case 0x48: return kUp;
    case 0x49: return kPgUp;
    case 0x4B: return kLeft;
    case 0x4D: return kRight;
    case 0x4F: return kEnd;
    case 0x50: return kDown;
    case 0x51: return kPgDn;
    case 0x52: return kIns;
    case 0x53: return kDel;
    case 0x73: return kCtrlLeft;
    case 0x74: return kCtrlRight;
    case 0x75: return kCtrlEnd;
    case 0x76: return kCtrlPgDn;
    case 0x77: return kCtrlHome;
    case 0x84: return kCtrlPgUp;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<int> decode_key_word(uint16_t word) {
  // Low byte character, high byte scan code: 0x1C0D gives 13 from its character, 0x48E0 goes by
  // scan code 0x48 to kUp.
  int character = word & 0xFF;
  int scan = word >> 8;
  // 0xE0 marks the grey keys of enhanced keyboards; with scan code 0 it is the
  // character 224 itself (a click map may type it).
  if (character != 0 && (character != 0xE0 || scan == 0)) return character;
  // A word of 0 ends here too and gives nullopt, which Keyboard::take_waiting() skips to try the
  // next word.
  return decode_scan(scan);
}

}  // namespace kova
