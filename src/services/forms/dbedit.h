// DBEDIT, the table browser: a grid of columns over the records of a browse source in
// a window, with headings, separators, paging, horizontal scrolling and a user function.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/forms/browse_source.h"

namespace kova {

class Screen;
class Keyboard;

struct BrowseColumn {
  std::string name;   // the column expression's text; the heading when none is given
  ColumnValue value;  // the value for the current record
};

struct DbeditStyle {
  std::vector<std::string> pictures;  // per column; missing or empty: the plain display
  std::vector<std::string> headings;  // per column; missing: the column name; ";" breaks lines
  std::string heading_sep;            // rule under the headings; empty: none
  std::string column_sep;             // between columns; empty: one blank
  std::string footing_sep;            // rule on the window's bottom row; empty: none
};

// Modes the user function is called with.
namespace dbedit_mode {
inline constexpr int kIdle = 0;       // every key handled, none waiting
inline constexpr int kTop = 1;        // moved up past the first record
inline constexpr int kBottom = 2;     // moved down past the last (the pointer is at end of file)
inline constexpr int kEmpty = 3;      // idle with no record to show
inline constexpr int kException = 4;  // a key the browser does not handle (read LASTKEY)
}  // namespace dbedit_mode

// What the user function returns.
namespace dbedit_result {
inline constexpr int kQuit = 0;
inline constexpr int kContinue = 1;
inline constexpr int kRepaint = 2;  // records changed: read them again around the pointer
}  // namespace dbedit_result

// mode, 1-based column number -> kQuit, kContinue or kRepaint (anything else continues).
using DbeditUserFunction = std::function<int(int mode, int column)>;

// Runs the browser until the user function returns kQuit, or (without one) Esc or
// Enter is pressed. Every wait is the keyboard's wait under the name "DBEDIT", so SET
// KEY procedures run. The pointer is left on the record that was current.
void dbedit(Screen& screen, Keyboard& keys, BrowseSource& source, int top, int left, int bottom, int right,
            const std::vector<BrowseColumn>& columns, const DbeditUserFunction& user_function = {},
            const DbeditStyle& style = {});

}  // namespace kova
