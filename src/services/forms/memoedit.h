// MEMOEDIT, the full-screen text editor of memos and text files: word wrap at a line
// length, insert and overwrite, the customary editing keys and a user function.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova {

class Screen;
class Keyboard;

// Modes the user function is called with.
namespace memoedit_mode {
inline constexpr int kIdle = 0;        // every key handled, none waiting
inline constexpr int kKey = 1;         // a key to decide on, the text not changed yet
inline constexpr int kKeyChanged = 2;  // the same after the text was changed
inline constexpr int kInit = 3;        // once at the start, before the first key
}  // namespace memoedit_mode

// What the user function returns in modes 1 and 2 (and 3 for the toggles); any value
// that is not a number (FILE_UDF's empty text) is kDefault.
namespace memoedit_result {
inline constexpr int kDefault = 0;  // the editor handles the key itself
// 1 ... 31: handle the key as if that key code had been pressed (23 saves, 27 aborts)
inline constexpr int kIgnore = 32;        // drop the key
inline constexpr int kData = 33;          // type the key as a character
inline constexpr int kToggleWrap = 34;    // word wrap on or off
inline constexpr int kToggleScroll = 35;  // accepted, does nothing: there is no scroll-lock mode
inline constexpr int kWordRight = 100;
inline constexpr int kBottomRight = 101;  // the end of the text
}  // namespace memoedit_result

// mode, 1-based line, 0-based column -> what to do; read LASTKEY for the key.
using MemoeditUserFunction = std::function<Value(int mode, int line, int column)>;

struct MemoeditOptions {
  bool edit = true;  // false: view only, the text cannot change
  MemoeditUserFunction user_function;
  int line_length = 0;  // 0 or less: the window's width less one
  int tab_size = 4;
  int start_line = 1;           // 1-based line of the text the cursor starts on
  int start_column = 0;         // 0-based
  int window_row = 0;           // where in the window that position is shown
  int window_column = -1;       // -1: at the start column itself when it fits
  bool* insert_mode = nullptr;  // shared with READ (READINSERT); Ins toggles it
};

struct MemoeditResult {
  std::string text;
  int exit_key = 0;      // 23 saved (Ctrl-W), 27 abandoned (Esc)
  bool changed = false;  // edits were made (and kept, when saved)
};

// Edits `text` in the window; every wait is the keyboard's wait under the name
// "MEMOEDIT", so SET KEY procedures run. Ctrl-W returns the edited text with CR LF
// line ends (an unedited text as it came); Esc returns `text` unchanged, asking "Abort Edit?" first when it was
// edited (Y abandons, any other key goes on editing).
MemoeditResult memoedit(Screen& screen, Keyboard& keys, std::string_view text, int top, int left, int bottom, int right,
                        const MemoeditOptions& options = {});

}  // namespace kova
