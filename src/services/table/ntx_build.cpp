// Building an index file by sorting: the entries are sorted once, then the leaves are
// written in order and each inner level bottom-up, in large sequential writes.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "services/table/internal/ntx_pager.h"
#include "services/table/ntx.h"
#include "services/value/error.h"

namespace kova::table {
namespace {

struct SortItem {
  uint64_t prefix;  // the next 8 key bytes, big-endian, so integer order is byte order
  uint32_t index;
};

class EntrySorter {
 public:
  EntrySorter(const uint8_t* data, size_t klen) : data_(data), klen_(klen) {}

  std::vector<uint32_t> sort(size_t n) {
    if (in_order(n)) {
      std::vector<uint32_t> order(n);
      for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
      return order;
    }
    std::vector<SortItem> items(n);
    for (size_t i = 0; i < n; ++i) items[i].index = static_cast<uint32_t>(i);
    sort_range(items.data(), items.data() + n, 0);
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = items[i].index;
    return order;
  }

 private:
  const uint8_t* entry(uint32_t i) const { return data_ + static_cast<size_t>(i) * (klen_ + 4); }

  uint64_t prefix(uint32_t i, size_t depth) const {
    const uint8_t* k = entry(i) + depth;
    if (depth + 8 <= klen_) {
      uint64_t v;
      std::memcpy(&v, k, 8);
      return __builtin_bswap64(v);
    }
    uint64_t v = 0;
    for (size_t b = 0; b < 8; ++b) v = (v << 8) | (depth + b < klen_ ? k[b] : 0);
    return v;
  }

  uint32_t recno(uint32_t i) const { return get_recno(entry(i) + klen_); }

  // Entries already in order (a key that grows with the record number, as log numbers
  // given in entry order do) need no sort; one pass tells, and stops at the first pair
  // out of order.
  bool in_order(size_t n) const {
    for (size_t i = 1; i < n; ++i) {
      const int c = std::memcmp(entry(static_cast<uint32_t>(i - 1)), entry(static_cast<uint32_t>(i)), klen_);
      if (c > 0 || (c == 0 && recno(static_cast<uint32_t>(i - 1)) > recno(static_cast<uint32_t>(i)))) return false;
    }
    return true;
  }
  static uint32_t get_recno(const uint8_t* p) { return ntx::get32(p); }

  // Sorts by 8 key bytes at a time; runs that tie go on with the next 8, and runs
  // that tie on the whole key by record number (already in order when the entries
  // came in record order, as a build adds them).
  void sort_range(SortItem* begin, SortItem* end, size_t depth) {
    for (SortItem* it = begin; it != end; ++it) it->prefix = prefix(it->index, depth);
    const size_t n = static_cast<size_t>(end - begin);
    if (n >= kRadixFrom)
      radix_sort(begin, n);
    else
      std::sort(begin, end, [](const SortItem& a, const SortItem& b) { return a.prefix < b.prefix; });
    for (SortItem* run = begin; run != end;) {
      SortItem* stop = run + 1;
      while (stop != end && stop->prefix == run->prefix) ++stop;
      if (stop - run > 1) {
        if (depth + 8 < klen_) {
          sort_range(run, stop, depth + 8);
        } else {
          auto by_recno = [this](const SortItem& a, const SortItem& b) { return recno(a.index) < recno(b.index); };
          if (!std::is_sorted(run, stop, by_recno)) std::sort(run, stop, by_recno);
        }
      }
      run = stop;
    }
  }

  // Large ranges: a stable radix sort on the prefix, a byte at a time from the lowest,
  // leaving out the bytes every item shares (keys padded with blanks, numbers of one
  // width), in place of a comparison sort that dominated a build.
  static constexpr size_t kRadixFrom = 2048;
  void radix_sort(SortItem* items, size_t n) {
    std::vector<std::array<size_t, 256>> counts(8);
    for (auto& c : counts) c.fill(0);
    for (size_t i = 0; i < n; ++i) {
      const uint64_t p = items[i].prefix;
      for (int b = 0; b < 8; ++b) ++counts[static_cast<size_t>(b)][(p >> (8 * b)) & 0xFF];
    }
    scratch_.resize(n);
    SortItem* from = items;
    SortItem* to = scratch_.data();
    for (int b = 0; b < 8; ++b) {
      std::array<size_t, 256>& c = counts[static_cast<size_t>(b)];
      const uint64_t p0 = (items[0].prefix >> (8 * b)) & 0xFF;
      if (c[p0] == n) continue;  // every item has this byte
      size_t at = 0;
      for (size_t& slot : c) {
        const size_t here = slot;
        slot = at;
        at += here;
      }
      for (size_t i = 0; i < n; ++i) to[c[(from[i].prefix >> (8 * b)) & 0xFF]++] = from[i];
      std::swap(from, to);
    }
    if (from != items) std::copy(from, from + n, items);
  }

  const uint8_t* data_;
  size_t klen_;
  std::vector<SortItem> scratch_;
};

// Writes one level of pages from consecutive entries, several pages per write, and
// keeps the first entry and page number of each page for the level above.
class LevelWriter {
 public:
  LevelWriter(ntx::Pager& pager, ntx::PageType type, uint32_t level, uint32_t first_page)
      : pager_(pager), type_(type), level_(level), next_page_(first_page) {
    const ntx::Header& h = pager.header();
    klen_ = static_cast<size_t>(h.key.length);
    entry_size_ =
        type == ntx::PageType::Leaf ? ntx::leaf_entry_size(h.key.length) : ntx::inner_entry_size(h.key.length);
    cap_ = ntx::capacity(h.page_size, entry_size_);
    page_size_ = h.page_size;
    batch_pages_ = std::max<size_t>(1, (size_t{1} << 20) / page_size_);
    buf_.assign(batch_pages_ * page_size_, 0);
  }

  // `entry` holds the key and record number; inner entries add the child.
  void add(const uint8_t* key_recno, uint32_t child) {
    if (count_ == cap_) finish_page();
    if (count_ == 0) start_page();
    uint8_t* at = page_bytes() + ntx::kPageHeaderBytes + count_ * entry_size_;
    std::memcpy(at, key_recno, klen_ + 4);
    if (type_ == ntx::PageType::Inner) ntx::put32(at + klen_ + 4, child);
    if (count_ == 0) {
      firsts_.insert(firsts_.end(), key_recno, key_recno + klen_ + 4);
      pages_.push_back(next_page_ + static_cast<uint32_t>(in_batch_));
    }
    ++count_;
  }

  // Ends the level (an empty level still gets one empty page) and returns the page
  // after the last one written.
  uint32_t finish() {
    if (pages_.empty()) {
      start_page();
      pages_.push_back(next_page_);
      firsts_.assign(klen_ + 4, 0);
    }
    finish_page();
    flush();
    return next_page_;
  }

  const std::vector<uint8_t>& firsts() const { return firsts_; }
  const std::vector<uint32_t>& pages() const { return pages_; }

 private:
  uint8_t* page_bytes() { return buf_.data() + in_batch_ * page_size_; }

  void start_page() {
    std::memset(page_bytes(), 0, page_size_);
    started_ = true;
  }

  void finish_page() {
    if (!started_) return;
    ntx::PageRef r(page_bytes(), static_cast<int>(klen_));
    r.init(type_, level_, next_page_ + static_cast<uint32_t>(in_batch_));
    r.set_count(count_);
    r.seal(page_size_);
    started_ = false;
    count_ = 0;
    if (++in_batch_ == batch_pages_) flush();
  }

  void flush() {
    if (in_batch_ == 0) return;
    pager_.write_pages(next_page_, buf_.data(), in_batch_);
    next_page_ += static_cast<uint32_t>(in_batch_);
    in_batch_ = 0;
  }

  ntx::Pager& pager_;
  ntx::PageType type_;
  uint32_t level_;
  uint32_t next_page_;
  size_t klen_ = 0, entry_size_ = 0, batch_pages_ = 1;
  uint32_t cap_ = 0, page_size_ = 0, count_ = 0;
  size_t in_batch_ = 0;
  bool started_ = false;
  std::vector<uint8_t> buf_;
  std::vector<uint8_t> firsts_;
  std::vector<uint32_t> pages_;
};

uint32_t page_size_for(const NtxBuildSpec& spec) {
  uint32_t ps = spec.page_size;
  if (ps < ntx::kMinPageSize || ps > ntx::kMaxPageSize || (ps & (ps - 1)) != 0)
    throw std::invalid_argument("index page size must be a power of two from 1024 to 32768");
  while (ntx::capacity(ps, ntx::inner_entry_size(spec.key.length)) < 4 && ps < ntx::kMaxPageSize) ps *= 2;
  return ps;
}

// The counter of the file being replaced, so that stations that cached it notice; 0
// when the file holds no index yet. One that cannot be read is not replaced: a counter
// started afresh could be the very one those stations hold.
uint64_t old_counter(io::FileIO& io, io::Handle h, const std::string& path) {
  uint8_t buf[ntx::kHeaderBytes];
  size_t got = 0;
  io::Status st = io.read_at(h, buf, sizeof buf, 0, got);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(path).with_os_error(st.err);
  if (got < 16 || std::memcmp(buf, ntx::kMagic, 4) != 0) return 0;
  return ntx::get64(buf + ntx::kOffCounter);
}

// An index goes over a new file, an old index or an emptied one, never over a file
// of another kind (a table or its memo file named by mistake). A damaged index keeps
// its .NTX name, so that name without a table's header in it may be built over.
// Asked before any lock, as the file may be a table that holds its lock at the same byte.
bool ntx_name(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".NTX";
}

void refuse_other_kind(io::FileIO& io, io::Handle h, const std::string& path) {
  uint8_t head[12];
  size_t got = 0;
  io::Status st = io.read_at(h, head, sizeof head, 0, got);
  if (!st.ok()) {
    io.close(h);
    throw RuntimeError(ErrorKind::OpenError).with_subject(path).with_os_error(st.err);
  }
  if (got == 0 || (got >= 4 && std::memcmp(head, ntx::kMagic, 4) == 0)) return;
  const bool table_header = got == sizeof head && (head[0] == 0x03 || head[0] == 0x83) && ntx::get16(head + 8) >= 33 &&
                            (ntx::get16(head + 8) - 1) % 32 == 0;
  if (ntx_name(path) && !table_header) return;
  io.close(h);
  throw RuntimeError(ErrorKind::OpenError,
                     "not an index file: an index is written only over a new file or an old index")
      .with_subject(path);
}

}  // namespace

std::unique_ptr<NtxFile> NtxFile::build(io::FileIO& io, const std::string& path, const NtxBuildSpec& spec,
                                        const NtxEntries& entries, const NtxOptions& opts) {
  if (spec.key.length <= 0) throw RuntimeError(ErrorKind::ZeroLengthKey).with_subject(path);
  if (spec.key.length > kNtxMaxKeyLength || spec.key_text.size() > ntx::kKeyTextMax ||
      spec.key_text.find('\0') != std::string::npos)
    throw RuntimeError(ErrorKind::ExpressionError, "INDEX ON _1", {Value::chr(spec.key_text)}).with_subject(path);
  if (spec.key.decimals < 0 || spec.key.decimals > 30 || entries.key_length() != spec.key.length || opts.read_only)
    throw std::invalid_argument("index build spec does not match its entries");
  const uint32_t ps = page_size_for(spec);
  const size_t klen = static_cast<size_t>(spec.key.length);
  const size_t n = entries.size();
  if (n >= UINT32_MAX) throw RuntimeError(ErrorKind::OutOfMemory).with_subject(path);

  std::vector<uint32_t> order = EntrySorter(entries.data(), klen).sort(n);

  io::Handle h = io::kNoHandle;
  io::Status st = io.open(path, io::kRead | io::kWrite | io::kCreate, h);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(path).with_os_error(st.err);
  refuse_other_kind(io, h, path);
  auto pager = std::make_unique<ntx::Pager>(io, path, h, opts);
  if (opts.shared) pager->lock_for_build();
  try {
    ntx::Header hdr;
    hdr.page_size = ps;
    hdr.counter = old_counter(io, h, path) + 1;
    hdr.key = spec.key;
    hdr.unique = spec.unique;
    hdr.key_text = spec.key_text;
    hdr.top = spec.records;
    hdr.building = true;
    pager->set_header(hdr);
    pager->truncate_file();
    pager->write_header();
    hdr.building = false;

    const size_t es = klen + 4;
    LevelWriter leaves(*pager, ntx::PageType::Leaf, 0, 1);
    uint64_t kept = 0;
    const uint8_t* last_key = nullptr;
    for (uint32_t i : order) {
      const uint8_t* e = entries.data() + size_t{i} * es;
      if (spec.unique && last_key && std::memcmp(last_key, e, klen) == 0) continue;
      leaves.add(e, 0);
      last_key = e;
      ++kept;
    }
    uint32_t next_page = leaves.finish();
    std::vector<uint8_t> firsts = leaves.firsts();
    std::vector<uint32_t> pages = leaves.pages();
    uint32_t level = 0;
    while (pages.size() > 1) {
      LevelWriter inner(*pager, ntx::PageType::Inner, ++level, next_page);
      for (size_t p = 0; p < pages.size(); ++p) inner.add(firsts.data() + p * es, pages[p]);
      next_page = inner.finish();
      firsts = inner.firsts();
      pages = inner.pages();
    }
    hdr.root = pages.front();
    hdr.height = level + 1;
    hdr.page_count = next_page;
    hdr.entries = kept;
    pager->set_header(hdr);
    pager->write_header();
  } catch (...) {
    pager->unlock_after_build();
    throw;
  }
  pager->unlock_after_build();
  return std::unique_ptr<NtxFile>(new NtxFile(std::move(pager)));
}

}  // namespace kova::table
