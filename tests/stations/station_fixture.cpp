// Shared pieces of the station tests: the walk over an index's entries.
#include "station_fixture.h"

#include "services/table/ntx.h"

namespace kova::stations {

std::vector<std::pair<std::string, uint32_t>> index_entries(table::NtxFile& file) {
  std::vector<std::pair<std::string, uint32_t>> out;
  table::NtxCursor c(file);
  for (bool more = c.first(); more; more = c.next()) out.emplace_back(c.key(), c.recno());
  return out;
}

}  // namespace kova::stations
