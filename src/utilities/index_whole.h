// An index file built whole beside its name and renamed over an older file of that
// name only once complete, so that a failed build leaves the older index as it was.
#pragma once

#include <string>
#include <string_view>

#include "services/files/io.h"

namespace kova::table {
class Area;
}

namespace kova::utilities {

// INDEX ON into `path` (a host path with its extension) through a temporary sibling.
// Meant for a table no other station has open: a station holding the older file
// keeps that file, so with other users the engine's in-place build is the one to use.
// The area is left with the new index as its only one.
void index_on_whole(io::FileIO& io, table::Area& area, std::string_view key, const std::string& path);

}  // namespace kova::utilities
