// CREATE DATABASE (FMAKEDB, with FUNIQUE's check of the new name) and MODIFY DATABASE
// (FMODYDB): a structure edited in the structure editor, then created or rebuilt.
#pragma once

namespace kova {
class Runtime;
}

namespace kova::utilities {

// FUNIQUE(DUMMY): the VALID of the new name NM; ".DBF" added, an existing file refused.
bool funique(Runtime& rt);
void fmakedb(Runtime& rt);
void fmodydb(Runtime& rt);

}  // namespace kova::utilities
