// Index upkeep after a bulk append into a work area: the new records' keys inserted
// one by one, or every open index rebuilt when that is cheaper and no one can write.
#include "services/table/area_internal.h"
#include "services/table/workspace.h"

namespace kova::table {

void Area::index_appended(uint32_t first, uint32_t last) {
  Table& t = table();
  cursor_synced_ = false;
  if (!indexes_.empty() && first <= last) {
    const uint32_t added = last - first + 1;
    // A rebuild sorts every key once; inserting walks the tree for each new one. On a
    // shared table it needs the file lock, which keeps every other writer out (record
    // locks lie inside its range), so no change elsewhere can slip past the rebuild.
    const bool alone = !t.shared() || t.locks().holds_file();
    if (alone && added >= 4096 && added >= first / 2) {
      rebuild_indexes({});
    } else {
      t.set_read_ahead(true);
      struct ReadAheadOff {
        Table& t;
        ~ReadAheadOff() { t.set_read_ahead(false); }
      } off{t};
      for (uint32_t r = first; r <= last; ++r) {
        if (!read_record(r)) break;
        for (auto& ix : indexes_) ix->file->insert(key_of_current(*ix), r);
      }
    }
  }
  read_record(last);
  eof_ = bof_ = found_ = false;
  if (t.at_phantom()) settle_phantom();
  after_move();
}

}  // namespace kova::table
