// The help table KOVAHELP in work area 15: opened shared where it is found, its index
// built when missing or damaged, the record of one prompt found or made, a text saved.
#pragma once

#include <string>
#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::help {

inline constexpr int kHelpArea = 15;
inline constexpr std::string_view kHelpKey = "MODULE+CALLPRG+HELPVAR";

// The 30-character seek key: each part padded with blanks or cut to 10 characters.
std::string help_seek_key(std::string_view module, std::string_view callprg, std::string_view helpvar);

// True when "\KOVA\KOVAHELP.DBF" or "KOVAHELP.DBF" exists.
bool help_table_exists(Runtime& rt);

// Selects area 15 and opens "\KOVA\KOVAHELP", else "KOVAHELP", shared with five
// attempts each, with its index in control (built first through CINDEX when missing,
// built again when damaged). False when neither opens; area 15 is then closed.
bool open_help_table(Runtime& rt);

// Seeks the prompt's record; when there is none, appends one and stamps it with the
// three names under a record lock. False when no record could be appended (another
// station held the table for every try).
bool find_or_add_help(Runtime& rt, std::string_view module, std::string_view callprg, std::string_view helpvar);

// The current record's help text.
std::string help_text(Runtime& rt);

// Stores the text with today's date and the signed-in user (none while the sign-in
// runs) under a record lock and commits every open table.
void save_help_text(Runtime& rt, const std::string& text);

}  // namespace kova::help
