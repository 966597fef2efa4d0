// The light-bar menu of copy and append kinds and the names of the files they write.
#pragma once

#include <string>
#include <string_view>

#include "services/table/copy_text.h"

namespace kova {
class Runtime;
}

namespace kova::utilities {

// OPT of the kind menus: 1 table, 2 SDF, 3 DELIMITED, 4 structure (copy only).
enum class CopyKind { None = 0, Standard = 1, Sdf = 2, Delimited = 3, Structure = 4 };

// "Type of Copy To: " / "Type of Append: " with its prompts on row 8; None on Esc.
CopyKind ask_kind(Runtime& rt, bool for_copy);
// "Database", "SDF File" or "DELIMITED File".
std::string kind_word(CopyKind kind);
table::DataForm data_form(CopyKind kind);
// The file a kind writes or reads for a name as typed: ".DBF" or ".TXT" added when
// the name has no extension.
std::string with_default_extension(std::string_view name, CopyKind kind);

}  // namespace kova::utilities
