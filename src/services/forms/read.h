// READ: edits the pending input fields in order, moving between them with the keys of
// a form, testing VALID and RANGE on the way out, until a key or CLEAR GETS ends it.
#pragma once

#include <string_view>

#include "services/forms/gets.h"

namespace kova {

class Screen;
class Keyboard;

struct ReadResult {
  int last_key = 0;      // the key that ended the READ (LASTKEY())
  bool updated = false;  // UPDATED()
  bool escaped = false;  // ended with Esc: the field in hand kept its old value
};

// Keys between fields: Enter and Down go to the next field (Enter in the last ends the
// READ, Down there stays), Up to the previous (none above the first), Ctrl-Home to the
// first; PgDn, PgUp and Ctrl-W end it; Esc ends it leaving the field in hand as it was.
// A field's variable receives its value when the field is left and before a SET KEY
// procedure runs; VALID then sees it, and RANGE tests a value changed in the field.
//
// Runs the READ on the pending fields of `gets` (which it empties). Waits for keys
// under `waiting_name`, the procedure that issued the READ, so SET KEY procedures see
// it together with READVAR(). A READ without fields returns at once.
ReadResult read(Screen& screen, Keyboard& keys, Gets& gets, std::string_view waiting_name);

}  // namespace kova
