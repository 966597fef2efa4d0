// Page cache, checked page reads and the sharing protocol of an index file.
#include "services/table/internal/ntx_pager.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "services/value/error.h"

namespace kova::table::ntx {

namespace {

// Whether two stored key texts name one key: alike but for case and blanks, or one
// cut short of the other (a progress function cut off the stored text in place).
bool same_key_text(std::string_view a, std::string_view b) {
  // Only ASCII a to z are folded, so "Upper( name )" and "UPPER(NAME)" both become "UPPER(NAME)".
  auto plain = [](std::string_view t) {
    std::string out;
    for (char c : t)
      if (c != ' ') out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
  };
  const std::string x = plain(a), y = plain(b);
  // Compares over the shorter text only, so "UPPER(NA" matches "UPPER(NAME)" and an empty text
  // matches whatever it is compared with.
  return x.size() <= y.size() ? y.compare(0, x.size(), x) == 0 : x.compare(0, y.size(), y) == 0;
}

}  // namespace

Pager::Pager(io::FileIO& io, std::string path, io::Handle handle, const NtxOptions& opts)
    : io_(io), path_(std::move(path)), h_(handle), opts_(opts) {}

// The pager owns the handle it was given. A lock still held is given up first, while the handle is
// open.
Pager::~Pager() {
  if (locked_) io_.unlock(h_, kLockByte, 1);
  io_.close(h_);
}

// Does not return. The reason is kept in last_fault_ as well as in the error, so it can still be
// read after the exception is gone.
void Pager::corrupted(const std::string& why) const {
  last_fault_ = why;
  throw RuntimeError(ErrorKind::IndexCorrupted, why).with_subject(path_);
}

void Pager::io_failed(io::Status st) const {
  throw RuntimeError(ErrorKind::OpenError).with_subject(path_).with_os_error(st.err);
}

// Retries while another holder has the lock, sleeping 1, 2, 4, 8, 8... ms between tries. The time
// limit is tested before each sleep, so the wait can run over by about one pause. Without a clock
// there is no waiting: the first refusal raises LockRequired. Errors other than the three retried
// ones are reported at once as I/O failures.
void Pager::take_lock(io::LockKind kind) {
  const int64_t start = opts_.clock ? opts_.clock->ticks_ms() : 0;
  int64_t pause = 1;
  for (;;) {
    io::Status st = io_.lock(h_, kLockByte, 1, kind);
    if (st.ok()) return;
    if (st.err != EAGAIN && st.err != EACCES && st.err != EINTR) io_failed(st);
    if (!opts_.clock || opts_.clock->ticks_ms() - start >= opts_.lock_timeout_ms)
      throw RuntimeError(ErrorKind::LockRequired).with_subject(path_);
    opts_.clock->sleep_ms(pause);
    pause = std::min<int64_t>(pause * 2, 8);  // changes hold the lock for well under that
  }
}

void Pager::load_header() {
  if (opts_.shared) lock_as(io::LockKind::Read);
  uint8_t buf[kHeaderBytes];
  size_t got = 0;
  io::Status st = io_.read_at(h_, buf, sizeof buf, 0, got);
  if (!st.ok()) io_failed(st);
  std::string why;
  auto h = decode_header(buf, got, why);
  // Gives up the read lock before the outcome is acted on, so neither the throw nor settle_journal
  // below runs with it held.
  end_op();
  if (!h) corrupted(why);
  if (h->journal != 0) {
    settle_journal();
    // Settling may have changed the header, so it is read and decoded again from the start.
    load_header();
    return;
  }
  uint64_t size = 0;
  st = io_.size(h_, size);
  if (!st.ok()) io_failed(st);
  // Multiplied in 64 bits: 5 million pages of 1024 bytes would already overflow 32. A file longer
  // than its pages is accepted.
  if (size < uint64_t{h->page_count} * h->page_size) corrupted("the file is shorter than its pages");
  hdr_ = *h;
}

// Takes the text only if a terminating zero lies inside the field; otherwise the text already in
// hdr_ stays.
void Pager::take_key_text(const uint8_t* header) {
  const uint8_t* text = header + kOffKeyText;
  if (const void* end = std::memchr(text, 0, kOffAfterText - kOffKeyText))
    hdr_.key_text.assign(reinterpret_cast<const char*>(text), static_cast<const uint8_t*>(end) - text);
}

// Best effort: a failed or short read, or a wrong magic, leaves the known key text in place and
// raises nothing.
void Pager::reread_key_text() {
  uint8_t buf[kOffAfterText];
  size_t got = 0;
  if (io_.read_at(h_, buf, sizeof buf, 0, got).ok() && got == sizeof buf && std::memcmp(buf, kMagic, 4) == 0)
    take_key_text(buf);
}

// Brings hdr_ up to date with the file. An equal counter with no journal pending means the cached
// pages still hold, and the cache is kept. Otherwise the header is decoded in full, checked
// against the key form this index was opened with, and adopted together with an empty cache.
void Pager::refresh_header() {
  uint8_t buf[kHeaderBytes];
  size_t got = 0;
  io::Status st = io_.read_at(h_, buf, sizeof buf, 0, got);
  if (!st.ok()) io_failed(st);
  if (got >= kHeaderBytes && get64(buf + kOffCounter) == hdr_.counter && get32(buf + kOffJournal) == 0 &&
      std::memcmp(buf, kMagic, 4) == 0) {
    take_key_text(buf);  // unchanged, but the key text may have been cut back in place
    return;
  }
  std::string why;
  auto h = decode_header(buf, got, why);
  if (!h && !locked_) {
    // Perhaps read while a writer was writing it: read again under the lock.
    lock_as(io::LockKind::Read);
    // This recursion goes one level for a bad header: the second pass has the lock, so a header
    // that still fails to decode is reported as corrupted.
    refresh_header();
    return;
  }
  if (!h) corrupted(why);
  if (h->journal != 0) {
    settle_journal();
    refresh_header();
    return;
  }
  // Cached entries, key buffers and page offsets are all sized from these fields, so they may not
  // change while the index is open.
  if (h->key.length != hdr_.key.length || h->page_size != hdr_.page_size || h->key.type != hdr_.key.type)
    corrupted("the key or page size changed under an open index");
  // Rebuilt by another station on another key of the same form: the keys this station
  // computes would no longer be the file's.
  if (!same_key_text(h->key_text, hdr_.key_text)) corrupted("the key changed under an open index");
  hdr_ = *h;
  drop_cache();
}

// Raises version_ because the pages are no longer to be relied on. trim_cache empties the map
// without doing so, since it drops pages only for space. Pages still held through a PagePtr
// outlive either.
void Pager::drop_cache() {
  cache_.clear();
  ++version_;
}

// Drops the leaves first: the few inner pages are what every descent reads.
void Pager::trim_cache() {
  for (auto it = cache_.begin(); it != cache_.end();)
    it = ref(it->second).type() == PageType::Inner ? std::next(it) : cache_.erase(it);
  // With cache_pages at 100, up to 50 inner pages survive a trim; if 60 are left, they all go, so
  // the next trim is not due at once.
  if (cache_.size() > opts_.cache_pages / 2) cache_.clear();
}

// A shared write takes its lock before the header is read, so the header it builds on is the
// current one. A shared read takes none here; fetch does so at the first page missing from the
// cache. The header is saved after the refresh, as the state abort_changes returns to.
void Pager::begin_op(bool write) {
  in_op_ = true;
  if (cache_.size() > opts_.cache_pages) trim_cache();
  if (opts_.shared) {
    try {
      if (write) lock_as(io::LockKind::Write);
      refresh_header();
    } catch (...) {
      end_op();
      throw;
    }
  }
  saved_ = hdr_;
  header_dirty_ = false;
  text_set_ = false;
}

void Pager::end_op() {
  if (locked_) io_.unlock(h_, kLockByte, 1);
  locked_ = false;
  in_op_ = false;
}

PagePtr Pager::fetch(uint32_t no, bool allow_free) {
  // Page 0 is where the header lies, so no tree link or free list entry may lead to it.
  if (no == 0 || no >= hdr_.page_count) corrupted("page number outside the file");
  if (auto it = cache_.find(no); it != cache_.end()) {
    if (!allow_free && ref(it->second).type() == PageType::Free) corrupted("a free page in the tree");
    return it->second;
  }
  if (opts_.shared && !locked_) {
    lock_as(io::LockKind::Read);
    const uint64_t seen = hdr_.counter;
    refresh_header();
    // The pages walked so far belong to the former state of the file, so the walk has to begin
    // again from the root. The lock stays held until end_op, and later misses in the same
    // operation skip this check.
    if (hdr_.counter != seen) throw Restart{};
  }
  PagePtr p = read_page(no);
  PageRef r = ref(p);
  if (r.type() == PageType::Free && !allow_free) corrupted("a free page in the tree");
  cache_.emplace(no, p);
  return p;
}

// Reads a page past the cache and checks it before use. Since the entry count is held to the
// page's capacity and child numbers to the file, the tree code can index entries without further
// bounds checks.
PagePtr Pager::read_page(uint32_t no) {
  const uint32_t ps = hdr_.page_size;
  auto p = std::make_shared<Page>();
  p->no = no;
  p->bytes.resize(ps);
  size_t got = 0;
  io::Status st = io_.read_at(h_, p->bytes.data(), ps, uint64_t{no} * ps, got);
  if (!st.ok()) io_failed(st);
  if (got != ps) corrupted("page past the end of the file");
  PageRef r = ref(p);
  if (!r.sealed(ps)) corrupted("page checksum mismatch");
  if (r.self() != no) corrupted("page holds another page's number");
  const size_t klen = static_cast<size_t>(hdr_.key.length);
  switch (r.type()) {
    case PageType::Leaf:
      if (r.level() != 0 || r.count() > capacity(ps, leaf_entry_size(hdr_.key.length))) corrupted("bad leaf page");
      for (uint32_t i = 1; i < r.count(); ++i)
        if (compare_entry(r.entry(i - 1), r.entry(i), klen) >= 0) corrupted("keys out of order in a page");
      break;
    case PageType::Inner:
      if (r.level() < 1 || r.level() >= hdr_.height || r.count() > capacity(ps, inner_entry_size(hdr_.key.length)))
        corrupted("bad inner page");
      for (uint32_t i = 0; i < r.count(); ++i) {
        if (r.child(i) == 0 || r.child(i) >= hdr_.page_count) corrupted("child page outside the file");
        // Starts with the pair 1 and 2, because separator 0 of an inner page may be out of date.
        if (i >= 2 && compare_entry(r.entry(i - 1), r.entry(i), klen) >= 0) corrupted("keys out of order in a page");
      }
      break;
    case PageType::Free:
      if (r.next_free() >= hdr_.page_count) corrupted("free list leaves the file");
      break;
    default: corrupted("unknown page type");
  }
  return p;
}

// Takes the head of the free list, or else adds a page number at the end of the file. The page
// comes back touched but not set up: the caller must init it, as a reused one still holds its
// free-page bytes.
PagePtr Pager::allocate() {
  PagePtr p;
  Header& h = edit_header();
  if (h.free_head != 0) {
    const uint32_t no = h.free_head;
    if (auto it = cache_.find(no); it != cache_.end()) {
      p = it->second;
    } else {
      p = read_page(no);
      cache_.emplace(no, p);
    }
    PageRef r = ref(p);
    if (r.type() != PageType::Free || h.free_count == 0) corrupted("the free list reaches a page in use");
    h.free_head = r.next_free();
    --h.free_count;
  } else {
    p = std::make_shared<Page>();
    p->no = h.page_count++;
    p->bytes.assign(h.page_size, 0);
    cache_.emplace(p->no, p);
  }
  touch(p);
  return p;
}

void Pager::release(const PagePtr& p) {
  // Must come before init, which overwrites the bytes that touch saves.
  touch(p);
  Header& h = edit_header();
  PageRef r = ref(p);
  r.init(PageType::Free, 0, p->no);
  r.set_next_free(h.free_head);
  h.free_head = p->no;
  ++h.free_count;
}

// Call before changing a page's bytes. The first call saves the former bytes and lists the page as
// dirty; later ones do nothing. A page number at or past saved_.page_count is new in this change
// and has no former bytes to save.
void Pager::touch(const PagePtr& p) {
  if (p->dirty) return;
  // Pages the file holds now (free ones included) keep their former bytes for the
  // change's journal.
  if (p->no < saved_.page_count) before_.emplace(p->no, p->bytes);
  p->dirty = true;
  dirty_.push_back(p);
}

// Puts the header back to what begin_op saved. The changed bytes sit in the cached pages
// themselves, so the cache is dropped and the pages are read from the file again.
void Pager::abort_changes() {
  for (const PagePtr& p : dirty_) p->dirty = false;
  dirty_.clear();
  before_.clear();
  hdr_ = saved_;
  header_dirty_ = false;
  text_set_ = false;
  drop_cache();
}

// Writes count pages in one call; bytes must hold them back to back, numbered upward from first.
void Pager::write_pages(uint32_t first, const uint8_t* bytes, size_t count) {
  const uint32_t ps = hdr_.page_size;
  io::Status st = io_.write_at(h_, bytes, count * ps, uint64_t{first} * ps);
  if (!st.ok()) io_failed(st);
}

void Pager::write_header() {
  io::Status st = put_header(hdr_);
  if (!st.ok()) io_failed(st);
}

// Returns the status instead of throwing, leaving the caller to decide; write_header is the form
// that throws.
io::Status Pager::put_header(const Header& h) {
  uint8_t buf[kHeaderBytes];
  encode_header(h, buf);
  return io_.write_at(h_, buf, sizeof buf, 0);
}

void Pager::truncate_file() {
  io::Status st = io_.truncate(h_, 0);
  if (!st.ok()) io_failed(st);
}

void Pager::sync() {
  io::Status st = io_.sync(h_);
  if (!st.ok()) io_failed(st);
}

}  // namespace kova::table::ntx
