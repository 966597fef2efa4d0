// The full check of an index file: every page reached once, levels, key order within
// the bounds the parents set, the entry count and the free list.
#include <cstring>
#include <functional>

#include "services/table/internal/ntx_pager.h"
#include "services/table/ntx.h"
#include "services/value/error.h"

namespace kova::table {

// Walks the tree from the root and then the free list, marking pages in one shared bitmap so that
// a page can be claimed only once, and lastly looks for pages that neither claimed. All of it runs
// inside one read operation, and the first fault ends it. The result is the text of that fault, or
// an empty string when everything agrees. An IndexCorrupted error thrown on the way is turned into
// the pager's last fault text, while other errors go on to the caller.
std::string NtxFile::check() {
  try {
    return pager_->read_op([&] { return check_tree(); });
  } catch (const RuntimeError& e) {
    if (e.kind() != ErrorKind::IndexCorrupted) throw;
    return pager_->last_fault();
  }
}

std::string NtxFile::check_tree() {
  ntx::Pager& pg = *pager_;
  const ntx::Header& h = pg.header();
  const size_t klen = static_cast<size_t>(h.key.length);
  std::vector<bool> seen(h.page_count, false);
  uint64_t entries = 0;
  std::string fault;

  // Entries under a page must be at or above `lo` and below `hi`; a null bound means no limit on
  // that side.
  std::function<void(uint32_t, uint32_t, const uint8_t*, const uint8_t*, bool)> walk =
      [&](uint32_t no, uint32_t level, const uint8_t* lo, const uint8_t* hi, bool root) {
        if (!fault.empty()) return;
        if (no == 0 || no >= h.page_count) {
          fault = "page number outside the file";
          return;
        }
        if (seen[no]) {
          fault = "page " + std::to_string(no) + " is reached twice (a cycle)";
          return;
        }
        seen[no] = true;
        ntx::PagePtr page = pg.fetch(no);
        ntx::PageRef r = pg.ref(page);
        if (r.level() != level || r.leaf() != (level == 0)) {
          fault = "page " + std::to_string(no) + " at the wrong level";
          return;
        }
        // Only a root that is itself a leaf may be empty, which is how an empty index looks.
        if (r.count() == 0 && !(root && r.leaf())) {
          fault = "page " + std::to_string(no) + " is empty";
          return;
        }
        // Entry 0 of an inner page is skipped because it bounds nothing: its child inherits `lo`
        // from above.
        for (uint32_t i = r.leaf() ? 0 : 1; i < r.count(); ++i) {
          if ((lo && ntx::compare_entry(r.entry(i), lo, klen) < 0) ||
              (hi && ntx::compare_entry(r.entry(i), hi, klen) >= 0)) {
            fault = "keys out of order along the tree at page " + std::to_string(no);
            return;
          }
        }
        if (r.leaf()) {
          entries += r.count();
          return;
        }
        // With three entries the children get the ranges [lo, e1), [e1, e2) and [e2, hi).
        for (uint32_t i = 0; i < r.count(); ++i)
          walk(r.child(i), level - 1, i > 0 ? r.entry(i) : lo, i + 1 < r.count() ? r.entry(i + 1) : hi, false);
      };
  walk(h.root, h.height - 1, nullptr, nullptr, true);
  if (!fault.empty()) return fault;
  if (entries != h.entries)
    return "the header counts " + std::to_string(h.entries) + " entries, the tree holds " + std::to_string(entries);

  uint32_t free_pages = 0;
  // Page 0 ends the list, and sharing `seen` with the walk catches both a loop and a tree page
  // listed as free.
  for (uint32_t no = h.free_head; no != 0;) {
    if (no >= h.page_count || seen[no]) return "the free list reaches a page in use or loops";
    seen[no] = true;
    ntx::PageRef r = pg.ref(pg.fetch(no, true));
    if (r.type() != ntx::PageType::Free) return "the free list reaches a page in use";
    ++free_pages;
    no = r.next_free();
  }
  if (free_pages != h.free_count) return "the free list is not as long as the header says";
  for (uint32_t no = 1; no < h.page_count; ++no)
    if (!seen[no]) return "page " + std::to_string(no) + " is neither in the tree nor free";
  return {};
}

}  // namespace kova::table
