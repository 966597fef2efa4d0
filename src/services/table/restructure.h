// MODIFY STRUCTURE's rebuild: a table given a new field list in one pass, its data kept
// by field name, the new files complete and synced before they replace the old ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/files/clock.h"
#include "services/files/io.h"
#include "services/table/dbf_format.h"

namespace kova::table {

class Table;

struct RestructureOutcome {
  uint32_t records = 0;  // records of the rebuilt table (deleted ones included)
  uint32_t cut = 0;      // values kept only in part (a text cut to a narrower field)
  uint32_t emptied = 0;  // values that fit no longer, or not in the new type, left empty
};

// A name beside `path` (same directory) for a work file with extension `ext`, made
// unique by creating it: the file exists, empty, when this returns, and belongs to the
// caller. Names follow the DOS form ("~K" and six hex digits).
std::string claim_work_name(io::FileIO& io, const std::string& path, const char* ext);

// Rebuilds `old` (open exclusively, and held so until the caller closes it) with
// `fields`. A field whose name stays keeps its values, converted when its type or
// width changed: a text too long for its new width is cut (counted), a value that does
// not fit or has no form in the new type is left empty (counted); fields with new
// names start empty; deleted marks and record order are kept. The new table and memo
// file are written whole under work names and synced; then, so that a crash at any
// moment leaves the old table whole or the new one whole:
//   1. the index of the table's own name (NAME.NTX), when given, is moved aside to a
//      work name, so none is left describing the old layout;
//   2. the new memo file (a copy of the old one with the texts of new memo fields
//      added after it, so that the old records still read theirs) replaces the old;
//   3. the new table replaces the old, which is marked as moved;
//   4. the old memo file is removed when the new table has no memo field.
// The index moved aside is removed once the caller has built the new one (or left it
// for good when the key no longer fits). Any failure before the new table takes the
// old one's name leaves the old table as it was and removes every work file made here.
RestructureOutcome restructure(io::FileIO& io, Clock& clock, Table& old, const std::vector<FieldSpec>& fields,
                               const std::string& own_index, std::string& index_aside);

}  // namespace kova::table
