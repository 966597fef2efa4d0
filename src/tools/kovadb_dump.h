// kovadb dump's writer: every record of a table as CSV lines (or fixed-width SDF
// lines), formatted from the stored bytes into large writes.
#pragma once

#include <iosfwd>

namespace kova::table {
class Table;
}

namespace kova::tools {

// CSV: a header line of the field names and "*", then per record every value followed
// by a comma (C without trailing blanks, N without blanks, D as YYYY-MM-DD, L as T/F,
// M its text; quoted when it holds a comma, quote or line end) and "*" when deleted.
// SDF: every field but memos at its width (D as YYYYMMDD, L as T, F or a blank), CR LF
// after each record and 0x1A at the end.
void write_dump(table::Table& t, bool sdf, std::ostream& out);

}  // namespace kova::tools
