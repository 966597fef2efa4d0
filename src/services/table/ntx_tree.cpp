// The B+tree of an index file: opening, descent, stepping between leaves, insertion
// with page splits and removal that frees emptied pages.
#include <cerrno>
#include <cstring>

#include "services/table/internal/ntx_pager.h"
#include "services/table/ntx.h"
#include "services/value/error.h"

namespace kova::table {

using ntx::PagePtr;
using ntx::PageRef;
using ntx::PageType;
using ntx::Path;

namespace {

// An entry against a sought (key, recno).
int compare_target(const uint8_t* entry, const uint8_t* key, uint32_t recno, size_t klen) {
  // The record number breaks ties: ("AB", 7) comes before ("AB", 9), so equal keys lie in record
  // order and each pair has one exact place. It is compared as a number, not by its stored bytes.
  if (int c = std::memcmp(entry, key, klen)) return c;
  const uint32_t r = ntx::get32(entry + klen);
  return r < recno ? -1 : (r > recno ? 1 : 0);
}

}  // namespace

void NtxEntries::add(std::string_view key, uint32_t recno) {
  const size_t klen = static_cast<size_t>(klen_);
  const size_t at = bytes_.size();
  // Growing with blanks pads a short key in advance. With a key length of 5, "ABC" takes 9 bytes:
  // three of text, two blanks and four for the record number. A longer key is cut by the copy
  // below.
  bytes_.resize(at + klen + 4, ' ');
  std::memcpy(bytes_.data() + at, key.data(), std::min(key.size(), klen));
  ntx::put32(bytes_.data() + at + klen, recno);
}

NtxFile::NtxFile(std::unique_ptr<ntx::Pager> pager) : pager_(std::move(pager)) {}
NtxFile::~NtxFile() = default;

std::unique_ptr<NtxFile> NtxFile::open(io::FileIO& io, const std::string& path, const NtxOptions& opts) {
  io::Handle h = io::kNoHandle;
  io::Status st = io.open(path, opts.read_only ? io::kRead : io::kRead | io::kWrite, h);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(path).with_os_error(st.err);
  // From here the pager closes the handle, also when load_header throws.
  auto pager = std::make_unique<ntx::Pager>(io, path, h, opts);
  pager->load_header();
  return std::unique_ptr<NtxFile>(new NtxFile(std::move(pager)));
}

const std::string& NtxFile::path() const { return pager_->path(); }
NtxKeySpec NtxFile::key_spec() const { return pager_->header().key; }
bool NtxFile::unique() const { return pager_->header().unique; }

std::string NtxFile::key_text() {
  return pager_->read_op([&] {
    if (!pager_->shared()) pager_->reread_key_text();  // a shared read has just read it
    return pager_->header().key_text;
  });
}

uint64_t NtxFile::entry_count() {
  return pager_->read_op([&] { return pager_->header().entries; });
}

void NtxFile::set_key_text(std::string_view text) {
  // A zero byte would end the text early when the header is read back, so it is refused along with
  // text that is too long, before any write begins.
  if (text.size() > ntx::kKeyTextMax || text.find('\0') != std::string_view::npos)
    throw RuntimeError(ErrorKind::ExpressionError, "INDEX ON _1", {Value::chr(std::string(text))}).with_subject(path());
  pager_->write_op([&] {
    pager_->set_key_text(std::string(text));
    return true;
  });
}

void NtxFile::sync() { pager_->sync(); }

void NtxFile::empty() { pager_->truncate_file(); }

// Makes the key exactly as long as the index's keys. The tree code compares and copies that many
// bytes without looking at the length of the text it was given.
std::string NtxFile::fit_key(std::string_view key) const {
  std::string k(key.substr(0, static_cast<size_t>(pager_->key_len())));
  k.resize(static_cast<size_t>(pager_->key_len()), ' ');
  return k;
}

// Walks from the root to the one leaf where (key, recno) belongs and records each page with the
// slot taken. The leaf slot is that of the first entry not below the target, and equals the entry
// count when the whole leaf is below it. Callers must test for that before reading the entry.
void NtxFile::descend(const uint8_t* key, uint32_t recno, Path& path) {
  ntx::Pager& pg = *pager_;
  const size_t klen = static_cast<size_t>(pg.key_len());
  path.clear();
  PagePtr page = pg.fetch(pg.header().root);
  // They point into page bytes, which stay alive because path holds those pages. A step down the
  // first or last child sets no new bound on that side, so the one from further up goes on
  // applying.
  const uint8_t* lo = nullptr;  // the bounds the parents set for this page
  const uint8_t* hi = nullptr;
  uint32_t level = pg.header().height - 1;
  for (;;) {
    PageRef r = pg.ref(page);
    // The expected level falls by one with each step, so a damaged child link that leads back up
    // is caught here instead of looping.
    if (r.level() != level || r.leaf() != (level == 0)) pg.corrupted("a page at the wrong level (a cycle?)");
    const uint32_t n = r.count();
    // Only a root that is a leaf may be empty; it stands for an index without entries.
    if (n == 0 && (!r.leaf() || !path.empty())) pg.corrupted("an empty page in the tree");
    const uint32_t first = r.leaf() ? 0 : 1;  // an inner page's first separator is not kept up
    // The lower bound may be met but the upper may not: an entry equal to a separator belongs to
    // the child on its right.
    if (lo && n > first && ntx::compare_entry(r.entry(first), lo, klen) < 0)
      pg.corrupted("keys out of order along the tree");
    if (hi && n > first && ntx::compare_entry(r.entry(n - 1), hi, klen) >= 0)
      pg.corrupted("keys out of order along the tree");
    if (r.leaf()) {
      uint32_t a = 0, b = n;
      while (a < b) {
        const uint32_t m = (a + b) / 2;
        if (compare_target(r.entry(m), key, recno, klen) < 0)
          a = m + 1;
        else
          b = m;
      }
      path.push_back({page, a});
      return;
    }
    // With separators 20 and 40 in slots 1 and 2, target 30 ends at a = 2 and takes slot 1; target
    // 20 also takes slot 1; target 10 ends at a = 1 and takes slot 0. Slot 0 is thus chosen
    // without reading its separator.
    uint32_t a = 1, b = n;  // the first separator above the target
    while (a < b) {
      const uint32_t m = (a + b) / 2;
      if (compare_target(r.entry(m), key, recno, klen) <= 0)
        a = m + 1;
      else
        b = m;
    }
    const uint32_t slot = a - 1;
    path.push_back({page, slot});
    if (slot > 0) lo = r.entry(slot);
    if (slot + 1 < n) hi = r.entry(slot + 1);
    page = pg.fetch(r.child(slot));
    --level;
  }
}

// From the step at `depth` down to a leaf along the first (or last) child of each page.
static void slide_down(ntx::Pager& pg, Path& path, bool rightmost) {
  for (;;) {
    PageRef r = pg.ref(path.back().page);
    if (r.leaf()) return;
    PagePtr child = pg.fetch(r.child(path.back().slot));
    PageRef c = pg.ref(child);
    if (c.level() + 1 != r.level() || c.leaf() != (c.level() == 0))
      pg.corrupted("a page at the wrong level (a cycle?)");
    if (c.count() == 0) pg.corrupted("an empty page in the tree");
    path.push_back({child, rightmost ? c.count() - 1 : 0});
  }
}

// Sets path to the first or last entry of the index. Returns false with an empty path when there
// are no entries, so callers must not step from it then.
bool NtxFile::edge(Path& path, bool rightmost) {
  ntx::Pager& pg = *pager_;
  path.clear();
  PagePtr root = pg.fetch(pg.header().root);
  PageRef r = pg.ref(root);
  if (r.level() != pg.header().height - 1 || r.leaf() != (r.level() == 0)) pg.corrupted("the root at the wrong level");
  if (r.count() == 0) {
    if (!r.leaf()) pg.corrupted("an empty page in the tree");
    return false;
  }
  path.push_back({root, rightmost ? r.count() - 1 : 0});
  slide_down(pg, path, rightmost);
  return true;
}

// Moves to the neighbouring leaf through the nearest parent that has one; checks that
// the order goes on across the move.
static bool cross_leaf(ntx::Pager& pg, Path& path, bool forward, const uint8_t* from) {
  const size_t klen = static_cast<size_t>(pg.key_len());
  // Starts at the leaf's parent and goes up. A path of one page has no parent, so the loop does
  // not run and the answer is false.
  for (size_t d = path.size() - 1; d-- > 0;) {
    PageRef r = pg.ref(path[d].page);
    if (forward ? path[d].slot + 1 >= r.count() : path[d].slot == 0) continue;
    path.resize(d + 1);
    path[d].slot += forward ? 1 : -1;
    // Going forward enters the new subtree at its first entry, going backward at its last.
    slide_down(pg, path, !forward);
    if (from) {
      PageRef leaf = pg.ref(path.back().page);
      int c = ntx::compare_entry(leaf.entry(path.back().slot), from, klen);
      if (forward ? c <= 0 : c >= 0) pg.corrupted("keys out of order between leaves");
    }
    return true;
  }
  return false;
}

// Finds the first entry at or after the target. If a leaf holds 10 and 15 and the next separator
// is 20, target 17 ends past the leaf's last entry, and the answer is the first entry of the next
// leaf. No entry was left behind in that case, hence the null passed for the order check.
bool NtxFile::locate(const uint8_t* key, uint32_t recno, Path& path) {
  descend(key, recno, path);
  if (path.back().slot < pager_->ref(path.back().page).count()) return true;
  return cross_leaf(*pager_, path, true, nullptr);
}

bool NtxFile::step_next(Path& path) {
  PageRef leaf = pager_->ref(path.back().page);
  if (path.back().slot + 1 < leaf.count()) {
    ++path.back().slot;
    return true;
  }
  // Works on a copy, because cross_leaf may throw after it has changed the path; path keeps its
  // place unless the move succeeds.
  Path moved = path;
  if (!cross_leaf(*pager_, moved, true, leaf.entry(path.back().slot))) return false;
  path = std::move(moved);
  return true;
}

bool NtxFile::step_prev(Path& path) {
  PageRef leaf = pager_->ref(path.back().page);
  // A slot equal to the count, as descend may leave it, is allowed: stepping back from it gives
  // the leaf's last entry.
  if (path.back().slot > 0 && path.back().slot <= leaf.count()) {
    --path.back().slot;
    return true;
  }
  Path moved = path;
  // Past the end there is no current entry to check the order against.
  const uint8_t* from = path.back().slot < leaf.count() ? leaf.entry(path.back().slot) : nullptr;
  if (!cross_leaf(*pager_, moved, false, from)) return false;
  path = std::move(moved);
  return true;
}

void NtxFile::scan_backward(const std::function<bool(std::string_view key)>& visit) {
  pager_->read_op([&] {
    Path path;
    if (!edge(path, true)) return false;
    const size_t klen = static_cast<size_t>(pager_->key_len());
    do {
      PageRef leaf = pager_->ref(path.back().page);
      // In a do-while, continue goes to the step_prev test, so such a slot is skipped and the scan
      // goes on.
      if (path.back().slot >= leaf.count()) continue;
      const uint8_t* e = leaf.entry(path.back().slot);
      // The view points into the page, so visit must copy a key it wants to keep. Returning false
      // from visit ends the scan.
      if (!visit(std::string_view(reinterpret_cast<const char*>(e), klen))) return true;
    } while (step_prev(path));
    return true;
  });
}

bool NtxFile::insert(std::string_view key, uint32_t recno) {
  const std::string k = fit_key(key);
  return pager_->write_op([&] { return add_entry(k, recno); });
}

bool NtxFile::add_entry(const std::string& k, uint32_t recno) {
  const auto* kp = reinterpret_cast<const uint8_t*>(k.data());
  const size_t klen = k.size();
  Path path;
  // Record 0 sorts before the other records of the same key, so locate finds the first entry with
  // this key, whichever record it names. A unique index refuses the key if there is one.
  if (pager_->header().unique && locate(kp, 0, path)) {
    if (std::memcmp(pager_->ref(path.back().page).entry(path.back().slot), kp, klen) == 0) return false;
  }
  descend(kp, recno, path);
  PageRef leaf = pager_->ref(path.back().page);
  // Without uniqueness only the same key with the same record is refused; other records may share
  // the key.
  if (path.back().slot < leaf.count() && compare_target(leaf.entry(path.back().slot), kp, recno, klen) == 0)
    return false;
  uint8_t entry[kNtxMaxKeyLength + 8];
  std::memcpy(entry, kp, klen);
  ntx::put32(entry + klen, recno);
  insert_at(path, path.size() - 1, entry);
  ++pager_->edit_header().entries;
  return true;
}

// Puts an entry into the page at this depth of the path and, if the page is full, splits it and
// passes a separator to the parent by calling itself one depth up. The path is not adjusted to the
// split, so it must not be used for stepping afterwards.
void NtxFile::insert_at(Path& path, size_t depth, const uint8_t* entry) {
  ntx::Pager& pg = *pager_;
  const size_t klen = static_cast<size_t>(pg.key_len());
  PagePtr page = path[depth].page;
  PageRef r = pg.ref(page);
  // A leaf takes the entry at the sought position; a parent takes a separator just
  // after the child that split.
  const uint32_t slot = r.leaf() ? path[depth].slot : path[depth].slot + 1;
  // The page is changed whether it has room or splits, so it is touched before either.
  pg.touch(page);
  const uint32_t n = r.count();
  if (n < ntx::capacity(pg.header().page_size, r.entry_size())) {
    r.insert(slot, entry);
    return;
  }
  PagePtr right = pg.allocate();
  PageRef rr = pg.ref(right);
  rr.init(r.type(), r.level(), right->no);
  // Appending at the end leaves the full page full: keys added in order pack tightly.
  const uint32_t cut = slot == n ? n : n / 2;
  r.move_tail(cut, rr);
  // With 10 entries in a full page, slot 5 gives cut 5 and the entry goes to the end of the left
  // page; slot 7 goes to slot 2 of the right one. Slot 10 gives cut 10, and the right page starts
  // with the new entry alone.
  if (slot < cut || (slot == cut && slot < n))
    r.insert(slot, entry);
  else
    rr.insert(slot - cut, entry);

  uint8_t separator[kNtxMaxKeyLength + 8];
  // Taken after the new entry is in place, so it is the true lowest pair of the right page. That
  // matches descend, which goes right on an equal pair.
  std::memcpy(separator, rr.entry(0), klen + 4);
  ntx::put32(separator + klen + 4, right->no);
  if (depth > 0) {
    insert_at(path, depth - 1, separator);
    return;
  }
  // Reached only when the root itself has split: a new root above it takes the old page and the
  // right one as its two children.
  if (pg.header().height >= ntx::kMaxHeight) pg.corrupted("the tree grew too deep");
  PagePtr root = pg.allocate();
  PageRef nr = pg.ref(root);
  nr.init(PageType::Inner, r.level() + 1, root->no);
  uint8_t first[kNtxMaxKeyLength + 8];
  // The buffer has 8 bytes beyond the key: four for the record number and four for the child page.
  std::memcpy(first, r.entry(0), klen + 4);
  ntx::put32(first + klen + 4, page->no);
  nr.insert(0, first);
  nr.insert(1, separator);
  ntx::Header& h = pg.edit_header();
  h.root = root->no;
  ++h.height;
}

bool NtxFile::remove(std::string_view key, uint32_t recno) {
  const std::string k = fit_key(key);
  return pager_->write_op([&] { return drop_entry(k, recno); });
}

bool NtxFile::replace(std::string_view old_key, std::string_view new_key, uint32_t recno) {
  const std::string from = fit_key(old_key), to = fit_key(new_key);
  // An unchanged key needs no write operation at all.
  if (from == to) return false;
  return pager_->write_op([&] {
    // A record not listed under the key it had (a writer stopped between the record and
    // its index, or the table changed by a program without this index) is listed under
    // another: that entry goes, else the record would be listed twice. A unique index
    // lists only a key's first record, so a record missing from it is no fault.
    if (!drop_entry(from, recno) && !unique()) drop_listed_elsewhere(recno);
    return add_entry(to, recno);
  });
}

// Removes just this pair and returns false if it is not there. Looking in one leaf is enough,
// since descend ends at the only leaf that could hold it.
bool NtxFile::drop_entry(const std::string& k, uint32_t recno) {
  const auto* kp = reinterpret_cast<const uint8_t*>(k.data());
  Path path;
  descend(kp, recno, path);
  PageRef leaf = pager_->ref(path.back().page);
  if (path.back().slot >= leaf.count() || compare_target(leaf.entry(path.back().slot), kp, recno, k.size()) != 0)
    return false;
  pager_->touch(path.back().page);
  leaf.erase(path.back().slot);
  --pager_->edit_header().entries;
  drop_empty(path);
  return true;
}

// Reads the leaves from the first entry on, because the tree is ordered by key and cannot be
// searched by record. This costs a walk over the index, and it stops at the first entry found.
void NtxFile::drop_listed_elsewhere(uint32_t recno) {
  Path path;
  if (!edge(path, false)) return;
  const size_t klen = static_cast<size_t>(pager_->key_len());
  do {
    PageRef leaf = pager_->ref(path.back().page);
    if (path.back().slot >= leaf.count() || leaf.recno(path.back().slot) != recno) continue;
    // A copy is needed: drop_entry erases the entry from the page these bytes lie in.
    const std::string key(reinterpret_cast<const char*>(leaf.entry(path.back().slot)), klen);
    drop_entry(key, recno);
    return;
  } while (step_next(path));
}

// Frees pages left empty, bottom-up, and lowers the root while it has one child.
void NtxFile::drop_empty(Path& path) {
  ntx::Pager& pg = *pager_;
  size_t d = path.size() - 1;
  // Only pages with no entries left are freed; thinly filled ones are not merged. Removing a
  // page's slot may empty its parent, which is then freed in turn. The loop stops at the root,
  // which is never freed here.
  while (d > 0 && pg.ref(path[d].page).count() == 0) {
    pg.release(path[d].page);
    --d;
    pg.touch(path[d].page);
    pg.ref(path[d].page).erase(path[d].slot);
  }
  for (;;) {
    PagePtr root = pg.fetch(pg.header().root);
    PageRef r = pg.ref(root);
    if (r.leaf()) return;
    // The last entry is gone: the root page itself is turned back into an empty leaf, the form
    // edge and descend accept for an empty index.
    if (r.count() == 0) {
      pg.touch(root);
      r.init(PageType::Leaf, 0, root->no);
      pg.edit_header().height = 1;
      return;
    }
    // Two or more children still need the root. With one child, the child becomes the root and the
    // loop looks again, so a tree of height 4 may drop to 2 in one removal.
    if (r.count() > 1) return;
    if (pg.header().height <= 1) pg.corrupted("an inner root in a tree of one level");
    ntx::Header& h = pg.edit_header();
    // The child must be read before release, which overwrites the old root as a free page.
    h.root = r.child(0);
    --h.height;
    pg.release(root);
  }
}

}  // namespace kova::table
