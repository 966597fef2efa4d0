// Index upkeep around a bulk append into a work area: the new records' keys listed,
// or every open index rebuilt with them when that is cheaper and no one else can
// write, always before they are counted.
#include "services/table/internal/area_internal.h"
#include "services/table/workspace.h"

namespace kova::table {

void Area::index_staged(uint32_t first, std::string_view records) {
  Table& t = table();
  const size_t len = t.header().record_len;
  cursor_synced_ = false;
  if (indexes_.empty()) return;
  uint32_t r = first;
  for (size_t at = 0; at + len <= records.size(); at += len, ++r) {
    t.show_staged(r, records.substr(at, len));
    for (auto& ix : indexes_) ix->file->insert_appended(key_of_current(*ix), r);
  }
}

void Area::index_rebuilt_with_staged(uint32_t staged) {
  cursor_synced_ = false;
  // A rebuild sorts every key once; inserting walks the tree for each new one. On a
  // shared table the caller holds the file lock, which keeps every other writer out
  // (record locks lie inside its range), so no change elsewhere slips past it.
  if (!indexes_.empty() && staged > 0) rebuild_indexes({}, staged);
}

void Area::index_appended(uint32_t last) {
  cursor_synced_ = false;
  read_record(last);
  eof_ = bof_ = found_ = false;
  if (table().at_phantom()) settle_phantom();
  after_move();
}

}  // namespace kova::table
