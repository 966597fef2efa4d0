// Internal to the work-area layer: an index file as an area holds it (file, compiled
// key, key spec and cursor) and the host-path helpers for USE and SET INDEX.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "services/expr/expression.h"
#include "services/files/io.h"
#include "services/table/area.h"
#include "services/table/ntx.h"
#include "services/value/error.h"

namespace kova::table {

struct Area::OpenIndex {
  std::unique_ptr<NtxFile> file;  // declared before the cursor, which refers to it
  std::unique_ptr<NtxCursor> cursor;
  Expression key;
  std::string key_text;
  NtxKeySpec spec;
};

// Compiles a condition or key text; a syntax error carries the place it came from.
Expression compile_in(std::string_view text, Place place);

// Evaluates a condition in area `n`: true only for a logical true (any other value
// counts as false); errors carry the place.
bool condition_holds(Workspace& ws, int n, const Expression& cond, Place place);

// The path with `ext` (".DBF", ".NTX") added when its file name has no extension; an
// existing lower-case twin (".dbf") is preferred when only that one exists.
std::string with_extension(io::FileIO& io, const std::string& path, const char* ext);

// The file name without directory and extension, in upper case: the default alias.
std::string default_alias(const std::string& path);

}  // namespace kova::table
