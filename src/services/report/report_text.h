// How the report generator turns values into column text: numbers as STR gives them,
// texts cut into pieces at ";", line ends or words, and the line's alignment.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "services/value/value.h"

namespace kova::report {

// A value as a report shows it: a number in its own display width with `decimals`
// (its own when negative), a date as DTOC, a logical as ".T." / ".F.", a text as it
// is; NIL and arrays as "".
std::string value_text(const Value& v, int decimals = -1);

// Removes trailing blanks.
inline std::string_view rtrimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Cuts the next piece off `rest`: up to the first ";" (when `semicolons`) or line end
// (CR LF, LF, CR, or the soft return 0x8D LF), the delimiter dropped; when that part
// is longer than `width`, after the last blank within the width (the blank dropped),
// or at the width when there is none. Trailing blanks of the piece are removed. The
// piece is a view of the text `rest` views.
std::string_view next_piece(std::string_view& rest, size_t width, bool semicolons);

// Every piece of a text; none for an empty text.
std::vector<std::string> pieces(std::string_view text, size_t width, bool semicolons);

// A number for a column: STR's text longer than the width (leading blanks counted)
// shows as the width in asterisks; otherwise right-aligned in the width.
std::string number_cell(std::string_view str_text, size_t width);
// The same, appended to a line (every detail line's numbers: kept inline).
inline void append_number_cell(std::string& line, std::string_view str_text, size_t width) {
  if (str_text.size() > width) {
    line.append(width, '*');
    return;
  }
  line.append(width - str_text.size(), ' ');
  line.append(str_text);
}

// The same, written at `at` (room for `width` bytes); returns the end.
inline char* put_number_cell(char* at, std::string_view str_text, size_t width) {
  if (str_text.size() > width) {
    std::memset(at, '*', width);
    return at + width;
  }
  const size_t lead = width - str_text.size();
  std::memset(at, ' ', lead);
  if (!str_text.empty()) std::memcpy(at + lead, str_text.data(), str_text.size());
  return at + width;
}

// Text left-aligned (padded or cut) or right-aligned in `width` columns.
inline void append_cell(std::string& line, std::string_view text, size_t width, bool right_aligned) {
  if (text.size() >= width) {
    line.append(text.substr(0, width));
    return;
  }
  if (right_aligned) line.append(width - text.size(), ' ');
  line.append(text);
  if (!right_aligned) line.append(width - text.size(), ' ');
}

// The same, written at `at` (room for `width` bytes); returns the end.
inline char* put_cell(char* at, std::string_view text, size_t width, bool right_aligned) {
  if (text.size() >= width) {
    std::memcpy(at, text.data(), width);
    return at + width;
  }
  if (text.empty()) {  // a default view has no bytes to copy from
    std::memset(at, ' ', width);
    return at + width;
  }
  const size_t pad = width - text.size();
  if (right_aligned) {
    std::memset(at, ' ', pad);
    std::memcpy(at + pad, text.data(), text.size());
  } else {
    std::memcpy(at, text.data(), text.size());
    std::memset(at + text.size(), ' ', pad);
  }
  return at + width;
}

}  // namespace kova::report
