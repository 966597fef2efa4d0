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
inline constexpr int kF2 = -1;
inline constexpr int kF3 = -2;
inline constexpr int kF4 = -3;
inline constexpr int kF5 = -4;
inline constexpr int kF6 = -5;
inline constexpr int kF7 = -6;
inline constexpr int kF8 = -7;
inline constexpr int kF9 = -8;
inline constexpr int kF10 = -9;
inline constexpr int kF11 = -40;
inline constexpr int kF12 = -41;

// Ctrl-A ... Ctrl-Z are 1 ... 26; several share their code with a cursor key above
// (Ctrl-E is Up, Ctrl-X Down, Ctrl-W Ctrl-End).
constexpr int ctrl_letter(char letter) { return (letter | 0x20) - 'a' + 1; }
inline constexpr int kCtrlA = ctrl_letter('A');
inline constexpr int kCtrlB = ctrl_letter('B');
inline constexpr int kCtrlC = ctrl_letter('C');
inline constexpr int kCtrlD = ctrl_letter('D');
inline constexpr int kCtrlE = ctrl_letter('E');
inline constexpr int kCtrlF = ctrl_letter('F');
inline constexpr int kCtrlG = ctrl_letter('G');
inline constexpr int kCtrlH = ctrl_letter('H');
inline constexpr int kCtrlI = ctrl_letter('I');
inline constexpr int kCtrlJ = ctrl_letter('J');
inline constexpr int kCtrlK = ctrl_letter('K');
inline constexpr int kCtrlL = ctrl_letter('L');
inline constexpr int kCtrlM = ctrl_letter('M');
inline constexpr int kCtrlN = ctrl_letter('N');
inline constexpr int kCtrlO = ctrl_letter('O');
inline constexpr int kCtrlP = ctrl_letter('P');
inline constexpr int kCtrlQ = ctrl_letter('Q');
inline constexpr int kCtrlR = ctrl_letter('R');
inline constexpr int kCtrlS = ctrl_letter('S');
inline constexpr int kCtrlT = ctrl_letter('T');
inline constexpr int kCtrlU = ctrl_letter('U');
inline constexpr int kCtrlV = ctrl_letter('V');
inline constexpr int kCtrlW = ctrl_letter('W');
inline constexpr int kCtrlX = ctrl_letter('X');
inline constexpr int kCtrlY = ctrl_letter('Y');
inline constexpr int kCtrlZ = ctrl_letter('Z');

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
