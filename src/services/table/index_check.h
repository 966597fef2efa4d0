// The check of an index file against its table: the file's own structure, then its
// entries compared one by one with the keys a rebuild from the table would list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kova::table {

class Workspace;

// Checks the index at `index_path` (".NTX" added when it has no extension) against
// the table open in work area `area`, whose expression context evaluates the key.
// Every record is listed once under its key, deleted ones too; a unique index lists
// only the first record of each key. Each fault starts with the index file's name:
//   "LOGNAME.NTX: record 17 missing"
//   "LOGNAME.NTX: record 40 listed under the wrong key"
//   "LOGNAME.NTX: 3 entries for records that do not exist"
// An index that cannot be opened or whose tree is damaged gives one fault saying so
// (its entries are then not compared). Empty when the index matches the table. At
// most `max_faults` faults are listed, then a line counting the rest. The area's
// record pointer is where it was afterwards.
std::vector<std::string> check_index(Workspace& ws, int area, const std::string& index_path, size_t max_faults = 100);

// The index files in the folder of the table open in work area `area` that belong to
// it: the same name with .NTX, or any .NTX whose key evaluates on the table (read
// only; files that cannot be read are passed over). Paths in the folder's own case.
std::vector<std::string> indexes_beside(Workspace& ws, int area);

}  // namespace kova::table
