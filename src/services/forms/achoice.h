// ACHOICE: a scrolling list of texts in a window, with items that may be barred and an
// optional user function that sees every key the list does not handle itself.
#pragma once

#include <functional>

#include "services/value/value.h"

namespace kova {

class Screen;
class Keyboard;

namespace achoice_mode {
inline constexpr int kIdle = 0;
inline constexpr int kTopHit = 1;     // Up or PgUp at the first item
inline constexpr int kBottomHit = 2;  // Down or PgDn at the last item
inline constexpr int kException = 3;  // a key the list does not handle
inline constexpr int kNoItem = 4;     // no item can be chosen
}  // namespace achoice_mode

// What the user function answers.
namespace achoice_reply {
inline constexpr int kAbort = 0;   // ACHOICE returns 0
inline constexpr int kSelect = 1;  // ACHOICE returns the current item
inline constexpr int kContinue = 2;
inline constexpr int kGoToKey = 3;  // move to the next item starting with the last key
}  // namespace achoice_reply

// The user function: mode, the current element (1-based) and its row in the window
// (0-based); returns one of the replies.
using AchoiceFunction = std::function<int(int mode, int element, int row)>;

struct AchoiceArgs {
  int top = 0, left = 0, bottom = 0, right = 0;
  // The items: texts; the list ends before the first empty text or non-text.
  ArrayPtr items;
  // One logical for all items, or an array of logicals (read again after every key, so
  // a user function may bar items as they are chosen); NIL allows all. An element that
  // is not a logical allows its item.
  Value selectable;
  AchoiceFunction function;  // empty: none
  int initial_item = 1;      // 1-based
  int initial_row = 0;       // window row of the initial item
};

// The 1-based item chosen, or 0 (Esc, Left, Right, abort, nothing to choose). Waits for
// keys under the name "ACHOICE".
int achoice(Screen& screen, Keyboard& keys, const AchoiceArgs& args);

}  // namespace kova
