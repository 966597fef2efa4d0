// SORT TO ... ON: a new table holding the current area's records in the order of one
// or more fields, ascending or descending, with or without regard to case; stable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kova::table {

class Workspace;

struct SortKey {
  std::string field;
  bool descending = false;   // /D (/A is the default)
  bool ignore_case = false;  // /C
};

// The ON list as typed: "NAME /D, CODE /AC". A flag other than A, D or C is an
// expression error.
std::vector<SortKey> parse_sort_keys(std::string_view text);

struct SortOptions {
  std::vector<SortKey> keys;
  std::string for_cond;
  std::string while_cond;
};

// SORT TO: host path of the new table (".DBF" added when there is no extension),
// same structure, deleted marks and memo texts kept; records with equal keys keep
// the order they are met in. A key that is no field, or a memo field, is an error
// before anything is written. Returns the number of records written.
uint64_t sort_to(Workspace& ws, const std::string& path, const SortOptions& opts);

}  // namespace kova::table
