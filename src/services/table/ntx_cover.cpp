// Which records an index has taken account of: appends that list a number again after
// an append died before counting it, and records counted without being listed.
#include <algorithm>
#include <cstring>

#include "services/table/internal/ntx_pager.h"
#include "services/table/ntx.h"

namespace kova::table {
namespace {

// Entries dropped per change: each drop overwrites a leaf and at most its parents, so
// a batch stays far inside what one journal page can list.
constexpr size_t kDropsPerChange = 128;

}  // namespace

static_assert(NtxFile::kCoverageUnknown == ntx::kTopUnknown);

uint32_t NtxFile::records_covered() {
  return pager_->read_op([&] { return pager_->header().top; });
}

NtxEntries NtxFile::entries_from(uint32_t from) {
  NtxEntries found(pager_->key_len());
  const size_t klen = static_cast<size_t>(pager_->key_len());
  ntx::Path path;
  if (!edge(path, false)) return found;
  do {
    ntx::PageRef leaf = pager_->ref(path.back().page);
    const uint8_t* e = leaf.entry(path.back().slot);
    const uint32_t r = ntx::get32(e + klen);
    if (r >= from) found.add(std::string_view(reinterpret_cast<const char*>(e), klen), r);
  } while (step_next(path));
  return found;
}

bool NtxFile::insert_appended(std::string_view key, uint32_t recno) {
  const std::string k = fit_key(key);
  const uint32_t top = records_covered();
  if (top != kCoverageUnknown && top >= recno) {
    // Rare (only after a crash): the stale entries go in batches of small changes; the
    // coverage drops below the number once all are gone, so a writer killed meanwhile
    // leaves the rest to the next one.
    const NtxEntries stale = pager_->read_op([&] { return entries_from(recno); });
    const size_t es = static_cast<size_t>(stale.key_length()) + 4;
    for (size_t first = 0; first < stale.size(); first += kDropsPerChange) {
      pager_->write_op([&] {
        for (size_t i = first; i < std::min(stale.size(), first + kDropsPerChange); ++i) {
          const uint8_t* e = stale.data() + i * es;
          drop_entry(std::string(reinterpret_cast<const char*>(e), es - 4), ntx::get32(e + es - 4));
        }
        return true;
      });
    }
  }
  return pager_->write_op([&] {
    const bool added = add_entry(k, recno);
    ntx::Header& h = pager_->edit_header();
    if (h.top != ntx::kTopUnknown) h.top = recno;
    return added;
  });
}

void NtxFile::cover(const NtxEntries& missing, uint32_t top) {
  const size_t es = static_cast<size_t>(missing.key_length()) + 4;
  for (size_t first = 0; first < missing.size(); first += kDropsPerChange) {
    pager_->write_op([&] {
      for (size_t i = first; i < std::min(missing.size(), first + kDropsPerChange); ++i) {
        const uint8_t* e = missing.data() + i * es;
        add_entry(std::string(reinterpret_cast<const char*>(e), es - 4), ntx::get32(e + es - 4));
      }
      return true;
    });
  }
  pager_->write_op([&] {
    ntx::Header& h = pager_->edit_header();
    h.top = std::max(h.top == ntx::kTopUnknown ? 0 : h.top, top);
    return true;
  });
}

}  // namespace kova::table
