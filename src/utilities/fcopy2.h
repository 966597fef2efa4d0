// COPY (.DBF) TO and APPEND FROM: a table, or the records meeting a condition, copied
// to a new table, an SDF or DELIMITED text file or an empty structure; and records
// appended into a table from another table or such a text file.
#pragma once

namespace kova {
class Runtime;
}

namespace kova::utilities {

// FCOPY2: source, kind, target (asking before replacing a file), condition, the copy.
// A target that is the source itself or a table another station holds is refused.
void fcopy2(Runtime& rt);
// FAPPEND: target table, kind, source, the append with the count of new records.
void fappend(Runtime& rt);

}  // namespace kova::utilities
