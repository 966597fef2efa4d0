// The pieces the table utilities share: the table-name prompt with its check FDBF1,
// the exclusive open F_CK_FIL, the field-list panel FSCROLL1 and the condition check FILT.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova {
class Runtime;
}

namespace kova::utilities {

// FDBF1: the VALID of a table-name prompt over the caller's THEDB. Accepts a name
// that exists as typed or with ".DBF", here or in the data directory D_DBLOC; keeps the field open without a word on a
// name that matches nothing; on an empty name with no tables shows "No Databases in Current Directory..." and keeps it
// open (the empty text); otherwise opens the picker over "*.DBF" or the typed pattern, which fills THEDB with the
// chosen name.
Value fdbf1(Runtime& rt);

struct TablePrompt {
  int row = 0, col = 0;
  std::string prompt;  // "Enter Database Name: "
  int width = 30;      // the picture's visible width ("@S30")
  bool upper = true;   // the full name in upper case
};

// The prompt on THEDB (declared private by the caller's frame): the full name
// D_DBLOC + trimmed THEDB, or nullopt - and nothing done - after Esc, for a name that
// is no file as given nor with ".DBF", or for a file that is no table.
std::optional<std::string> ask_table(Runtime& rt, const TablePrompt& p);

// F_CK_FIL: the table opened exclusively (three attempts) in the current work area,
// with the index of its name when there is one. False after "Someone using DATABASE:
// " + name + " EXCLUSIVELY!!!" on row 24.
bool f_ck_fil(Runtime& rt, std::string_view name);

// FSCROLL1: the fields of the current table with their type letters in a panel on
// rows 1 to 5, scrolling up, pausing every fourth line.
void fscroll1(Runtime& rt);

// FILT: the VALID of a condition prompt over the caller's FILTER: empty or logical
// sets the table's filter and accepts; anything else is refused with a short tone.
bool filt(Runtime& rt);

// A GET on a private text variable at row, col after `say`, with a picture and a check.
struct TextField {
  int row = 0, col = 0;
  std::string say;
  std::string var;
  std::string picture;
  std::function<Value()> valid;
};
// READ of the one field; false when it ended with Esc.
bool read_text_field(Runtime& rt, const TextField& f);

// The blue box on rows 15 to 18, signed KELDWIN, that the text-file utilities ask
// their file name in.
void draw_file_box(Runtime& rt);
// In that box: the cursor on, the hint on row 17 and THEDB read at 16,3 after `say`
// with `picture`, in yellow; false when it ended with Esc.
bool read_file_name(Runtime& rt, const std::string& say, const std::string& picture);

}  // namespace kova::utilities
