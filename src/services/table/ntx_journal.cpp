// Writing a change so that a writer that dies half-way can be undone: the former bytes
// of the pages it overwrites go to a journal past the pages in use, the header names
// the journal, the pages are written, and the header that ends the change drops it.
#include <algorithm>

#include "services/table/internal/ntx_pager.h"
#include "services/value/error.h"

namespace kova::table::ntx {

io::Status Pager::write_journal(uint32_t at, const std::vector<uint32_t>& pages) {
  const uint32_t ps = hdr_.page_size;
  std::vector<uint8_t> buf((pages.size() + 1) * size_t{ps}, 0);
  PageRef list(buf.data(), hdr_.key.length);
  list.init(PageType::Journal, 0, at);
  list.set_count(static_cast<uint32_t>(pages.size()));
  for (size_t i = 0; i < pages.size(); ++i) {
    put32(buf.data() + kPageHeaderBytes + 4 * i, pages[i]);
    const std::vector<uint8_t>& before = before_.at(pages[i]);
    std::copy(before.begin(), before.end(), buf.begin() + static_cast<std::ptrdiff_t>((i + 1) * ps));
  }
  list.seal(ps);
  return io_.write_at(h_, buf.data(), buf.size(), uint64_t{at} * ps);
}

void Pager::commit() {
  if (dirty_.empty() && !header_dirty_) return;
  const uint32_t ps = hdr_.page_size;
  // Alone on the file no change re-read the header: keep a key text cut meanwhile.
  if (!opts_.shared && !text_set_) {
    reread_key_text();
    saved_.key_text = hdr_.key_text;
  }
  std::vector<uint32_t> overwritten;
  for (const PagePtr& p : dirty_)
    if (before_.count(p->no)) overwritten.push_back(p->no);
  if (overwritten.size() > (ps - kPageHeaderBytes) / 4) corrupted("a change too large for its journal");

  // Until the header names the journal nothing the file holds has changed.
  if (!overwritten.empty()) {
    const uint32_t at = hdr_.page_count;
    io::Status st = write_journal(at, overwritten);
    if (st.ok()) {
      Header naming = saved_;
      naming.journal = at;
      st = put_header(naming);
    }
    if (!st.ok()) io_failed(st);
  }
  auto undo = [&](io::Status st) {
    try {
      if (!overwritten.empty()) recover_journal();
    } catch (const RuntimeError&) {
      // The journal stays named in the header: the next station undoes the change.
    }
    io_failed(st);
  };
  std::sort(dirty_.begin(), dirty_.end(), [](const PagePtr& a, const PagePtr& b) { return a->no < b->no; });
  for (const PagePtr& p : dirty_) {
    ref(p).seal(ps);
    io::Status st = io_.write_at(h_, p->bytes.data(), ps, uint64_t{p->no} * ps);
    if (!st.ok()) undo(st);
  }
  ++hdr_.counter;
  hdr_.journal = 0;
  io::Status st = put_header(hdr_);
  if (!st.ok()) {
    --hdr_.counter;
    undo(st);
  }
  for (const PagePtr& p : dirty_) p->dirty = false;
  dirty_.clear();
  before_.clear();
  header_dirty_ = false;
  ++version_;
}

void Pager::recover_journal() {
  uint8_t head[kHeaderBytes];
  size_t got = 0;
  io::Status st = io_.read_at(h_, head, sizeof head, 0, got);
  if (!st.ok()) io_failed(st);
  std::string why;
  auto h = decode_header(head, got, why);
  if (!h) corrupted(why);
  if (h->journal == 0) return;
  const uint32_t ps = h->page_size;
  std::vector<uint8_t> list(ps);
  st = io_.read_at(h_, list.data(), ps, uint64_t{h->journal} * ps, got);
  if (!st.ok()) io_failed(st);
  PageRef lr(list.data(), h->key.length);
  if (got != ps || !lr.sealed(ps) || lr.type() != PageType::Journal || lr.self() != h->journal ||
      lr.count() > (ps - kPageHeaderBytes) / 4)
    corrupted("the journal of an unfinished change is damaged");
  const uint32_t n = lr.count();
  uint64_t size = 0;
  st = io_.size(h_, size);
  if (!st.ok()) io_failed(st);
  if (size < (uint64_t{h->journal} + 1 + n) * ps) corrupted("the journal of an unfinished change is cut short");
  std::vector<uint8_t> images(size_t{n} * ps);
  st = io_.read_at(h_, images.data(), images.size(), uint64_t{h->journal + 1} * ps, got);
  if (!st.ok()) io_failed(st);
  if (got != images.size()) corrupted("the journal of an unfinished change is cut short");
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t no = get32(list.data() + kPageHeaderBytes + 4 * i);
    PageRef image(images.data() + size_t{i} * ps, h->key.length);
    if (no == 0 || no >= h->page_count || !image.sealed(ps) || image.self() != no)
      corrupted("the journal of an unfinished change is damaged");
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t no = get32(list.data() + kPageHeaderBytes + 4 * i);
    st = io_.write_at(h_, images.data() + size_t{i} * ps, ps, uint64_t{no} * ps);
    if (!st.ok()) io_failed(st);
  }
  // The file is as it was before the change; the new counter makes every station
  // drop what it cached meanwhile.
  h->journal = 0;
  ++h->counter;
  st = put_header(*h);
  if (!st.ok()) io_failed(st);
}

void Pager::settle_journal() {
  if (opts_.read_only) corrupted("an unfinished change waits to be undone by a station that can write");
  if (!opts_.shared || (locked_ && lock_kind_ == io::LockKind::Write)) {
    recover_journal();
    return;
  }
  // A live writer holds the write lock until its change ends: taking it waits for
  // that writer, or finds that it died.
  const bool had_lock = locked_;
  if (had_lock) io_.unlock(h_, kLockByte, 1);
  locked_ = false;
  lock_as(io::LockKind::Write);
  recover_journal();
  io_.unlock(h_, kLockByte, 1);
  locked_ = false;
  if (had_lock) lock_as(io::LockKind::Read);
}

}  // namespace kova::table::ntx
