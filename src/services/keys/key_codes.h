// The program's key codes: what INKEY() returns for each key, and the helpers that
// build the codes of function keys and Alt-letters.
#pragma once

#include <optional>

namespace kova::key {

inline constexpr int kNone = 0;  // INKEY() when no key waits
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kF1 = 28;  // shares its code with Ctrl-Backslash
inline constexpr int kUp = 5;
inline constexpr int kDown = 24;
inline constexpr int kLeft = 19;
inline constexpr int kRight = 4;
inline constexpr int kHome = 1;
inline constexpr int kEnd = 6;
inline constexpr int kPgUp = 18;
inline constexpr int kPgDn = 3;
inline constexpr int kCtrlPgUp = 31;
inline constexpr int kCtrlPgDn = 30;
inline constexpr int kCtrlHome = 29;
inline constexpr int kCtrlEnd = 23;  // the same code as Ctrl-W
inline constexpr int kCtrlLeft = 26;
inline constexpr int kCtrlRight = 2;
inline constexpr int kCtrlEnter = 10;
inline constexpr int kIns = 22;
inline constexpr int kDel = 7;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kShiftTab = 271;
inline constexpr int kF11 = -40;
inline constexpr int kF12 = -41;

// F1 is 28; F2 ... F10 are -1 ... -9; F11 and F12 -40 and -41.
constexpr int function_key(int n) {
  if (n == 1) return kF1;
  if (n == 11) return kF11;
  if (n == 12) return kF12;
  return -(n - 1);
}
// Shift-, Ctrl- and Alt-F1 ... F10: -10 ... -19, -20 ... -29, -30 ... -39.
constexpr int shift_function_key(int n) { return -9 - n; }
constexpr int ctrl_function_key(int n) { return -19 - n; }
constexpr int alt_function_key(int n) { return -29 - n; }

// PC scan code of a letter key (either case), or 0 for anything else.
int letter_scan_code(char letter);

// Alt-letter: 256 + the letter's scan code (Alt-P 281); nullopt for a non-letter.
std::optional<int> alt_letter(char letter);

}  // namespace kova::key
