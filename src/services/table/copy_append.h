// APPEND FROM: the records of another table (fields matched by name) or the lines of
// an SDF / DELIMITED text file, added to the table of the current work area.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/table/copy_text.h"
#include "services/table/dbf_format.h"

namespace kova::table {

class Workspace;

struct AppendOptions {
  std::string for_cond;  // FOR condition on the source's fields; empty for all
  DataForm form = DataForm::Table;
  char quote = '"';  // DELIMITED WITH c
  // Told how far the source has been read: records of a table, bytes of a text file.
  std::function<void(uint64_t done, uint64_t total)> progress;
  bool name_as_given = false;        // no ".TXT" or ".DBF" added to a name without extension
  uint64_t text_limit = UINT64_MAX;  // bytes of a text source read at most
};

// APPEND FROM: host path of the source (".DBF" added for a table, ".TXT" for text
// when the name has no extension). A shared table is appended to under its file
// lock ("lock required" and NETERR when another station holds it); every open index
// takes the new records. All or nothing: a bad value (a date that is no date, a
// number too wide for its field) raises its error naming the record or line, and
// no record of the source is added. Returns the number of records added.
uint64_t append_from(Workspace& ws, const std::string& path, const AppendOptions& opts = {});

// Stores a memo text for the record being made; returns the field's stored bytes.
using MemoWriter = std::function<std::string(std::string_view text)>;

// Records made by the caller, appended to the current area's table the way APPEND
// FROM appends: while `more()` says so, `fill` gets a blank record (its R bytes, the
// deleted flag first, laid out as `fields`) to write the stored bytes into. All or
// nothing under the file lock of a shared table, every open index taking the new
// records; anything thrown by `more` or `fill` adds no record. Returns the number added.
uint64_t append_records(
    Workspace& ws, const std::function<bool()>& more,
    const std::function<void(const std::vector<FieldDesc>& fields, char* record, const MemoWriter& memo)>& fill);

}  // namespace kova::table
