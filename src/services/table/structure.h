// Structure tables (FIELD_NAME C 10, FIELD_TYPE C 1, FIELD_LEN N 3, FIELD_DEC N 3, one
// record per field): CREATE, COPY STRUCTURE EXTENDED and CREATE ... FROM.
#pragma once

#include <string>
#include <vector>

#include "services/table/dbf_format.h"

namespace kova::table {

class Table;
class Workspace;

// The four fields of a structure table.
std::vector<FieldSpec> structure_table_fields();

// CREATE: a new empty structure table (".DBF" added when there is no extension),
// opened in the current work area; false (NETERR) when the open is refused.
bool create_structure_table(Workspace& ws, const std::string& path, bool exclusive = false);

// COPY STRUCTURE EXTENDED TO: a structure table describing the current table.
void copy_structure_extended(Workspace& ws, const std::string& path);

// The fields a structure table lists, deleted records passed over. An entry with an
// unknown type, a width out of range (C 1-254, N 1-19 with decimals that leave room
// for a digit and the point, D 8, L 1, M 10 or 0 for these three), no name or a name
// given twice is an open error naming `new_path` and the entry.
std::vector<FieldSpec> read_structure_table(Table& t, const std::string& new_path);

// CREATE ... FROM: a new empty table with the fields the structure table lists;
// nothing is created when an entry is bad.
void create_from(Workspace& ws, const std::string& path, const std::string& structure_path);

}  // namespace kova::table
