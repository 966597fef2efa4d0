// What the utilities share on the screen and in their variables: texts of private
// variables, a text in a colour, the busy frame, and the "Someone in the file" refusal.
#pragma once

#include <string>
#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::utilities {

void set_text(Runtime& rt, std::string_view name, std::string value);
// The text cut or padded to `width`, as the summary rows show names.
std::string fit(std::string_view text, size_t width);

// SET COLOR TO the colour variable, then @ row, col SAY text.
void say_in(Runtime& rt, std::string_view colour, int row, int col, std::string_view text);
// Row 24 cleared and the text written at its column 0.
void say_row24(Runtime& rt, std::string_view text);

// The nested single boxes drawn in BLUE around the message row 17 while a copy (4
// boxes) or an append (5 boxes) works.
void busy_frame(Runtime& rt, int boxes);

// The refusal of a table that another station holds: the text on row 24, the tone,
// up to 6 seconds for a key, row 24 cleared again when `clear_after`.
void refuse_on_row24(Runtime& rt, std::string_view text, bool clear_after = false);
// "Someone in the file: " + name + ".DBF !!!".
void someone_in_file(Runtime& rt, std::string_view name);

// Opens the index of the table's name (controlling) and, for a table of the program's
// own, the other indexes it keeps beside it, so that changes made here keep every
// one of them current; then goes to the top. `table` is the name without extension.
void open_indexes(Runtime& rt, const std::string& table);
// Whether open_indexes() finds an index of the table's own name.
bool has_own_index(Runtime& rt, const std::string& table);

// Opens the table shared in work area 1 with USE_NET's three attempts, with the index
// of its name when there is one; false after the "Someone in the file" refusal.
bool open_for_reading(Runtime& rt, const std::string& name);

// A name with "*" or "?" is a pattern, which names no one file to write or read.
bool has_wildcard(std::string_view name);

// The name up to the first "." of its file part (the name without extension).
std::string before_dot(std::string_view name);

}  // namespace kova::utilities
