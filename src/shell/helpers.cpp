/*
 * Gives the screens shared text, sound and status-line routines built on the runtime's services.
 * Texts on row 24 are filled with blanks to a fixed width so that a shorter one wipes out a longer
 * earlier one. The insert flag lives with the runtime's input fields, and the display reads it
 * from there.
 */
#include "shell/helpers.h"

#include <cmath>

#include "services/runtime/runtime.h"
#include "services/value/text.h"

namespace kova::shell {

namespace {

// Column of a centred text: INT() truncates toward zero, so a text one character
// wider than the room still starts at column 0.
int centred_column(int width, size_t length) {
  // With width 80 and 10 characters the column is 35.
  return static_cast<int>(std::trunc((width - static_cast<double>(length)) / 2));
}

}  // namespace

void pcenter1(Runtime& rt, std::string_view text, int row_offset, int width) {
  rt.out.say(rt.out.prow() + row_offset, centred_column(width, text.size()), Value::chr(std::string(text)));
}

std::string pad(std::string_view text, int length) {
  // Tested before the casts, because a negative length would turn into a huge size_t.
  if (length <= 0) return {};
  std::string out(text.substr(0, static_cast<size_t>(length)));
  out.resize(static_cast<size_t>(length), ' ');
  return out;
}

std::string alltrim(std::string_view text) { return text::alltrim(text); }

std::string upper_alltrim(std::string_view text) { return text::upper_alltrim(text); }

void ttone(Runtime& rt, double frequency, double ticks) { rt.tone.tone(frequency, ticks); }

void refusal_tones(Runtime& rt) {
  ttone(rt, 2323, 1);
  ttone(rt, 4242, 1);
}

void show_ins2(Runtime& rt) { rt.screen.say(24, 4, rt.gets.read_insert() ? "<INSERT ON>" : std::string(11, ' ')); }

void tog_ins2(Runtime& rt) {
  rt.gets.set_read_insert(!rt.gets.read_insert());
  rt.screen.set_cursor(false);
  show_ins2(rt);
  rt.screen.set_cursor(true);
}

void statline2(Runtime& rt) {
  show_ins2(rt);
  table::Area& area = rt.db.current();
  const uint32_t count = area.lastrec();
  // Tested before eof(), so an empty table shows <NONE> and not <EOF>.
  if (count == 0) {
    rt.screen.say(24, 58, pad("<NONE>", 21));
  } else if (area.eof()) {
    rt.screen.say(24, 28, std::string(9, ' '));
    // 16 blanks and 5 characters fill the same 21 columns, 58 to 78, as the padded texts.
    rt.screen.say(24, 58, std::string(16, ' ') + "<EOF>");
  } else {
    rt.screen.say(24, 28, area.deleted() ? "<DELETED>" : std::string(9, ' '));
    rt.screen.say(24, 58, pad(std::to_string(area.recno()) + "/" + std::to_string(count), 21));
  }
}

}  // namespace kova::shell
