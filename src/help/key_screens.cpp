// The three key screens: each line at its row and column in its colour, key names
// written over again in another colour where they stand out.
#include "help/key_screens.h"

#include <span>

#include "services/runtime/runtime.h"
#include "shell/colorset.h"

namespace kova::help {
namespace {

// One piece of text and where it goes. The tables below are drawn from first entry to last, so a
// later entry at the same place covers an earlier one; that is how a key name gets a second
// colour.
struct Line {
  int row, col;
  // A null colour sets nothing, so it takes CYAN only while no earlier entry of the table has
  // chosen a colour; after a YELLOW entry it would come out yellow.
  const char* colour;  // nullptr: the colour in force (CYAN from the frame)
  const char* text;
};

// Text only: the wait for a key, up to 90 seconds, is in kovahelp. Row 24 lies below the frame,
// which ends at row 23.
constexpr const char* kPressAnyKey = "   Press any key to continue...   ";

// The frame's right border is column 79, so a text starting at column 5 has room for 74
// characters. The "Ctrl End" line uses them all, ending in column 78; a longer one would overwrite
// the border.
constexpr Line kBrowser[] = {
    {3, 3, nullptr, "- Special keys for 'moving around' the BROWSE screen are:"},
    {5, 5, "YELLOW", "Left Arrow Key      - Move to next field to your left"},
    {6, 5, "YELLOW", "Right Arrow Key     - Move to next field to your right"},
    {7, 5, "YELLOW", "Ctrl Home           - Go to the leftmost field"},
    {8, 5, "YELLOW", "Ctrl End            - Go to the rightmost field (on the end of the record)"},
    {9, 5, "YELLOW", "Up Arrow            - Move highlight to the previous record"},
    {10, 5, "YELLOW", "Down Arrow          - Move highlight to the next record"},
    {11, 5, "YELLOW", "PgUp                - Page up a full screen of records"},
    {12, 5, "YELLOW", "PgDn                - Page down a full screen of records"},
    {13, 5, "YELLOW", "Ctrl PgUp           - Go to the beginning of the file"},
    {14, 5, "YELLOW", "Ctrl PgDn           - Go to the end or last record of the file"},
    {15, 5, "YELLOW", "Ctrl N              - Add a record (where applicable)"},
    {16, 5, "YELLOW", "Ctrl U              - Delete a record (where applicable)"},
    {17, 5, "YELLOW", "F5,F6,F7            - To seek/find a record based upon the active index"},
    {18, 5, "YELLOW", "Esc                 - Exit the current operation"},
    {18, 5, "WHITE", "Esc"},
    {20, 5, "MAGENTA", "Remember that there are many more fields to the right of the screen."},
    {21, 5, "MAGENTA", "Press the right arrow key to view them..."},
    {24, 0, "RBLINK", kPressAnyKey},
};

// The WHITE and WBLINK entries must stay after the YELLOW lines of rows 15 to 17, or the full
// lines would cover the highlighted names.
constexpr Line kMemoEditor[] = {
    {3, 3, "YELLOW", "- Special keys for 'moving around' the EDITOR screen are:"},
    {5, 5, "YELLOW", "Left Arrow Key      - Move to your left"},
    {6, 5, "YELLOW", "Right Arrow Key     - Move to your right"},
    {7, 5, "YELLOW", "Ctrl Home           - Go to the top, leftmost corner of window"},
    {8, 5, "YELLOW", "Ctrl End            - Go to the bottom, rightmost corner of window"},
    {9, 5, "YELLOW", "Up Arrow            - Move up one line"},
    {10, 5, "YELLOW", "Down Arrow          - Move down one line"},
    {11, 5, "YELLOW", "PgUp                - Page up a full screen"},
    {12, 5, "YELLOW", "PgDn                - Page down a full screen"},
    {13, 5, "YELLOW", "Ctrl PgUp           - Go to the beginning of the file"},
    {14, 5, "YELLOW", "Ctrl PgDn           - Go to the end of the file"},
    {15, 5, "YELLOW", "Ctrl W              - SAVE Changes and Exit"},
    {16, 5, "YELLOW", "Esc                 - ABORT Changes and Exit"},
    {17, 5, "YELLOW", "F2                  - Import another text file into your document"},
    {16, 5, "WHITE", "Esc"},
    {17, 5, "WHITE", "F2"},
    {19, 5, "MAGENTA", "The margin may exceed the boundaries on the right side of the screen, but"},
    {20, 5, "MAGENTA", "the text is easily accessed using the special keys above..."},
    {15, 5, "WBLINK", "Ctrl W"},
    {24, 0, "RBLINK", kPressAnyKey},
};

// The second "Enter" has to land exactly on the first: 48 characters precede it in a sentence that
// starts at column 5, hence column 53. Rewording that sentence means working out the column again.
constexpr Line kListChooser[] = {
    {6, 3, "YELLOW", "- Special keys for 'moving around' the Option Box are:"},
    {8, 5, "YELLOW", "Up Arrow            - Move up one option"},
    {9, 5, "YELLOW", "Down Arrow          - Move down one option"},
    {10, 5, "YELLOW", "PgUp                - Page up multiple records"},
    {11, 5, "YELLOW", "PgDn                - Page down multiple records"},
    {12, 5, "YELLOW", "Esc                 - ABORT and Exit"},
    {15, 5, "MAGENTA", "After highlighting the option you desire, press Enter..."},
    {15, 53, "WHITE", "Enter"},
    {24, 0, "RBLINK", kPressAnyKey},
};

// The tables differ in length, so a span carries the size along. It points at constants with
// static lifetime and stays valid after the return.
std::span<const Line> lines_of(KeyScreen screen) {
  switch (screen) {
    case KeyScreen::Browser: return kBrowser;
    case KeyScreen::MemoEditor: return kMemoEditor;
    case KeyScreen::ListChooser: return kListChooser;
    case KeyScreen::None: break;
  }
  // None gives an empty span, so the drawing loop has nothing to do.
  return {};
}

}  // namespace

// Matches a part of the name, case-sensitively: "MEMOEDIT" does not contain "DBEDIT" and so
// reaches the second test, while "dbedit" or an empty name gives None.
KeyScreen key_screen_for(std::string_view callprg) {
  if (callprg.find("DBEDIT") != std::string_view::npos) return KeyScreen::Browser;
  if (callprg.find("MEMOEDIT") != std::string_view::npos) return KeyScreen::MemoEditor;
  if (callprg.find("ACHOICE") != std::string_view::npos) return KeyScreen::ListChooser;
  return KeyScreen::None;
}

// Clears nothing itself, so the frame must have been drawn first.
void show_key_screen(Runtime& rt, KeyScreen screen) {
  for (const Line& line : lines_of(screen)) {
    if (line.colour) shell::use_colour(rt, line.colour);
    rt.screen.say(line.row, line.col, line.text);
  }
  // Leaves WHITE in force whatever the last entry used, even for None; kovahelp puts the caller's
  // colour back when help ends.
  shell::use_colour(rt, "WHITE");
}

}  // namespace kova::help
