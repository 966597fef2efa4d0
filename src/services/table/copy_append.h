// APPEND FROM: the records of another table (fields matched by name) or the lines of
// an SDF / DELIMITED text file, added to the table of the current work area.
#pragma once

#include <cstdint>
#include <string>

#include "services/table/copy_text.h"

namespace kova::table {

class Workspace;

struct AppendOptions {
  std::string for_cond;  // FOR condition on the source's fields; empty for all
  DataForm form = DataForm::Table;
  char quote = '"';      // DELIMITED WITH c
};

// APPEND FROM: host path of the source (".DBF" added for a table, ".TXT" for text
// when the name has no extension). A shared table is appended to under its file
// lock ("lock required" and NETERR when another station holds it); every open index
// takes the new records. All or nothing: a bad value (a date that is no date, a
// number too wide for its field) raises its error naming the record or line, and
// no record of the source is added. Returns the number of records added.
uint64_t append_from(Workspace& ws, const std::string& path, const AppendOptions& opts = {});

}  // namespace kova::table
