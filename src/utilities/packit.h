// PACK DATABASE, ZAP DATABASE and ERASE FILE: the marked or all records removed from
// a table used exclusively, after a Y answer; and a file of the directory erased.
#pragma once

namespace kova {
class Runtime;
}

namespace kova::utilities {

// PACKIT: removes the records marked deleted; the index of the table's name follows.
void packit(Runtime& rt);
// FZAP: removes every record; the index of the table's name is left empty.
void fzap(Runtime& rt);
// F_ERASE: erases a typed file, or one picked from "*.*", without asking. A table, or
// its memo or index file, that another station has open is refused on row 24.
void f_erase(Runtime& rt);

}  // namespace kova::utilities
