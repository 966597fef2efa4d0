// COPY TO and COPY STRUCTURE TO: the records of the current work area into a new
// table (memo texts and deleted marks kept) or an SDF / DELIMITED text file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/table/copy_text.h"

namespace kova::table {

class Workspace;

struct CopyOptions {
  std::vector<std::string> fields;  // FIELDS list; empty for every field
  std::string for_cond;             // FOR condition; empty for every record
  std::string while_cond;           // WHILE condition: from the current record on
  DataForm form = DataForm::Table;
  char quote = '"';  // DELIMITED WITH c
};

// COPY TO: host path of the new file (".DBF" added for a table, ".TXT" for text
// when the name has no extension); any earlier file of that name is replaced once
// the copy is complete. Returns the number of records written.
uint64_t copy_to(Workspace& ws, const std::string& path, const CopyOptions& opts = {});

// COPY STRUCTURE TO: a new empty table with the chosen fields of the current table.
void copy_structure(Workspace& ws, const std::string& path, const std::vector<std::string>& fields = {});

}  // namespace kova::table
