// SORT DATABASE and INDEX A DATABASE: a sorted copy of a table on one field, an index
// file on any key expression, and the checks of the keys typed for them.
#pragma once

#include <string>

namespace kova {
class Runtime;
}

namespace kova::utilities {

// FSORT: table, new table's name (neither the source nor an existing file), field.
void fsort(Runtime& rt);
// FINDEX: table, index file (".NTX" or no extension), key expression. The index is
// built whole beside its name before it replaces an older file of that name.
void findex(Runtime& rt);

// FUNCKEY: the caller's KEY is an expression of type L, C, D or N over the current
// table (a text key no longer than an index key can be); else KEY is cleared and a
// tone refuses it.
bool funckey(Runtime& rt);
// FUNCKEY1: the caller's KEY is a single field of the current table of such a type.
bool funckey1(Runtime& rt);

}  // namespace kova::utilities
