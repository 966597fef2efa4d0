// The decoder's states: ground, Esc, CSI and SS3 sequences (xterm, tmux and the Linux
// console), mouse reports (SGR and the normal encoding) and UTF-8 characters.
#include "services/screen/key_decoder.h"

#include "services/keys/key_codes.h"
#include "services/screen/cp437.h"

namespace kova {

namespace {

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4).
Modifiers modifiers_of(int param) {
  Modifiers m;
  if (param < 2) return m;
  int bits = param - 1;
  m.shift = bits & 1;
  m.alt = bits & 2;
  m.ctrl = bits & 4;
  return m;
}

int function_key_with(int n, Modifiers m) {
  if (n <= 10) {
    if (m.alt) return key::alt_function_key(n);
    if (m.ctrl) return key::ctrl_function_key(n);
    if (m.shift) return key::shift_function_key(n);
  }
  return key::function_key(n);
}

// Cursor keys by their final letter (A-D, H, F); Ctrl changes some of them.
int cursor_key(char final, Modifiers m) {
  using namespace key;
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return m.ctrl ? kCtrlRight : kRight;
    case 'D': return m.ctrl ? kCtrlLeft : kLeft;
    case 'H': return m.ctrl ? kCtrlHome : kHome;
    case 'F': return m.ctrl ? kCtrlEnd : kEnd;
    default: return 0;
  }
}

// The number of ESC [ n ~.
int tilde_key(int n, Modifiers m) {
  using namespace key;
  switch (n) {
    case 1:
    case 7: return m.ctrl ? kCtrlHome : kHome;
    case 4:
    case 8: return m.ctrl ? kCtrlEnd : kEnd;
    case 2: return kIns;
    case 3: return kDel;
    case 5: return m.ctrl ? kCtrlPgUp : kPgUp;
    case 6: return m.ctrl ? kCtrlPgDn : kPgDn;
    case 23: return kF11;
    case 24: return kF12;
    default: break;
  }
  if (n >= 11 && n <= 15) return function_key_with(n - 10, m);
  if (n >= 17 && n <= 21) return function_key_with(n - 11, m);
  return 0;
}

// Semicolon-separated decimal parameters; a missing one is 0.
std::vector<int> parameters(const std::string& s) {
  std::vector<int> out(1, 0);
  for (char c : s) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9' && out.back() < 100000) {
      out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

// A mouse report's button byte (without the 32 offset of the normal encoding).
bool mouse_event(int b, int x, int y, bool release, MouseEvent& ev) {
  ev = MouseEvent{};
  ev.shift = b & 4;
  ev.alt = b & 8;
  ev.ctrl = b & 16;
  ev.col = x > 0 ? x - 1 : 0;
  ev.row = y > 0 ? y - 1 : 0;
  int low = b & 3;
  if (b & 64) {
    if (low > 1) return false;  // buttons 6 and 7
    ev.kind = low == 0 ? MouseEvent::Kind::WheelUp : MouseEvent::Kind::WheelDown;
    return true;
  }
  ev.button = low == 3 ? 0 : low + 1;
  if (b & 32) {
    ev.kind = MouseEvent::Kind::Motion;
  } else if (release || low == 3) {
    ev.kind = MouseEvent::Kind::Release;
  } else {
    ev.kind = MouseEvent::Kind::Press;
  }
  return true;
}

}  // namespace

void KeyDecoder::idle(int64_t now_ms, std::vector<InputEvent>& out) {
  if (state_ == State::Ground || now_ms - last_byte_ms_ < kEscapeGapMs) return;
  if (state_ == State::Escape) {
    out.push_back(InputEvent::of_key(key::kEsc));
  } else if (state_ == State::Ss3 && seq_.empty()) {
    out.push_back(InputEvent::of_key(*key::alt_letter('O')));  // ESC O alone: Alt-O
  } else if (state_ == State::Csi && seq_.empty()) {
    out.push_back(InputEvent::of_key(key::kEsc));
    out.push_back(InputEvent::of_key('['));
  }
  // Anything else cut short is no key: dropped.
  finish();
}

void KeyDecoder::feed(uint8_t byte, int64_t now_ms, std::vector<InputEvent>& out) {
  idle(now_ms, out);
  last_byte_ms_ = now_ms;
  switch (state_) {
    case State::Ground: ground(byte, out); break;
    case State::Escape: escape(byte, out); break;
    case State::Csi: csi(byte, out); break;
    case State::Ss3: ss3(byte, out); break;
    case State::LinuxFunction:
      finish();
      if (byte >= 'A' && byte <= 'E') out.push_back(InputEvent::of_key(key::function_key(byte - 'A' + 1)));
      break;
    case State::X10Mouse:
      seq_ += static_cast<char>(byte);
      if (seq_.size() == 3) dispatch_x10(out);
      break;
    case State::Utf8: utf8(byte, out); break;
  }
}

void KeyDecoder::ground(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == 0x1B) {
    state_ = State::Escape;
    return;
  }
  if (byte == 0) return;  // Ctrl-Space: 0 is "no key" to the program
  if (byte == 0x7F) {
    out.push_back(InputEvent::of_key(key::kBackspace));
    return;
  }
  if (byte < 0x80) {
    out.push_back(InputEvent::of_key(byte));
    return;
  }
  int need = (byte >> 5) == 6 ? 1 : (byte >> 4) == 14 ? 2 : (byte >> 3) == 30 ? 3 : 0;
  if (need == 0) return;  // not a UTF-8 lead byte
  utf8_needed_ = need;
  utf8_cp_ = byte & (0x3F >> need);
  state_ = State::Utf8;
}

void KeyDecoder::escape(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == '[') {
    state_ = State::Csi;
    return;
  }
  if (byte == 'O') {
    state_ = State::Ss3;
    return;
  }
  if (byte == 0x1B) {  // Esc, and another sequence may begin
    out.push_back(InputEvent::of_key(key::kEsc));
    return;
  }
  if (byte == '\t') {  // the Linux console's Shift-Tab
    finish();
    out.push_back(InputEvent::of_key(key::kShiftTab));
    return;
  }
  finish();
  if (auto alt = key::alt_letter(static_cast<char>(byte))) {
    out.push_back(InputEvent::of_key(*alt));
    return;
  }
  out.push_back(InputEvent::of_key(key::kEsc));
  ground(byte, out);
}

void KeyDecoder::csi(uint8_t byte, std::vector<InputEvent>& out) {
  if (seq_.empty() && byte == '[') {
    state_ = State::LinuxFunction;
    return;
  }
  if (seq_.empty() && byte == 'M') {
    state_ = State::X10Mouse;
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    if (seq_.size() <= kMaxSequence) dispatch_csi(static_cast<char>(byte), out);
    finish();
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {
    // Past the limit the sequence is only counted, up to its final byte, and dropped.
    if (seq_.size() <= kMaxSequence) seq_ += static_cast<char>(byte);
    return;
  }
  // Not part of a sequence: drop what came so far, read the byte afresh.
  finish();
  if (byte < 0x20 || byte >= 0x80) ground(byte, out);
}

void KeyDecoder::ss3(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte >= '0' && byte <= '9' && seq_.size() < 4) {
    seq_ += static_cast<char>(byte);
    return;
  }
  Modifiers m = modifiers_of(parameters(seq_).back());
  const bool bare = seq_.empty();
  finish();
  int k = 0;
  if (byte >= 'P' && byte <= 'S') {
    k = function_key_with(byte - 'P' + 1, m);
  } else if (byte == 'M') {
    k = key::kEnter;  // keypad Enter
  } else if (byte >= 'p' && byte <= 'y') {
    k = '0' + (byte - 'p');  // the keypad's digits in application mode
  } else if (byte >= 'j' && byte <= 'o') {
    k = "*+,-./"[byte - 'j'];  // the keypad's operators
  } else {
    k = cursor_key(static_cast<char>(byte), m);
  }
  if (k != 0) {
    out.push_back(InputEvent::of_key(k));
  } else if (bare) {
    // Not a sequence after all: Alt-O, then the byte.
    out.push_back(InputEvent::of_key(*key::alt_letter('O')));
    ground(byte, out);
  }
}

void KeyDecoder::utf8(uint8_t byte, std::vector<InputEvent>& out) {
  if ((byte & 0xC0) != 0x80) {
    finish();
    ground(byte, out);
    return;
  }
  utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3F);
  if (--utf8_needed_ > 0) return;
  finish();
  if (utf8_cp_ < 0x80) return;  // an overlong form
  if (auto b = cp437::from_unicode(utf8_cp_)) out.push_back(InputEvent::of_key(*b));
}

void KeyDecoder::dispatch_csi(char final, std::vector<InputEvent>& out) {
  if (!seq_.empty() && seq_[0] == '<') {  // SGR mouse report
    if (final != 'M' && final != 'm') return;
    std::vector<int> p = parameters(seq_.substr(1));
    if (p.size() < 3) return;
    MouseEvent ev;
    if (mouse_event(p[0], p[1], p[2], final == 'm', ev)) out.push_back(InputEvent::of_mouse(ev));
    return;
  }
  if (!seq_.empty() && (seq_[0] < '0' || seq_[0] > ';')) return;  // private replies: no keys
  std::vector<int> p = parameters(seq_);
  Modifiers m = modifiers_of(p.size() > 1 ? p[1] : 0);
  int k = 0;
  if (final == '~') {
    k = tilde_key(p[0], m);
  } else if (final >= 'P' && final <= 'S') {
    k = function_key_with(final - 'P' + 1, m);
  } else if (final == 'Z') {
    k = key::kShiftTab;
  } else {
    k = cursor_key(final, m);
  }
  if (k != 0) out.push_back(InputEvent::of_key(k));
}

void KeyDecoder::dispatch_x10(std::vector<InputEvent>& out) {
  int b = static_cast<uint8_t>(seq_[0]) - 32;
  int x = static_cast<uint8_t>(seq_[1]) - 32;
  int y = static_cast<uint8_t>(seq_[2]) - 32;
  finish();
  MouseEvent ev;
  if (b >= 0 && mouse_event(b, x, y, false, ev)) out.push_back(InputEvent::of_mouse(ev));
}

}  // namespace kova
