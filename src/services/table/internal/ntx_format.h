// The byte layout of an index file: the header page, tree pages and their checksums.
// Internal to the index code; doc/ntx.md describes the same layout for people.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "services/table/ntx_key.h"

namespace kova::table::ntx {

inline constexpr char kMagic[4] = {'K', 'N', 'T', 'X'};
inline constexpr uint16_t kVersion = 2;
// Files of version 1 have no record coverage (see Header::top) and the checksum at 320.
inline constexpr uint16_t kVersionWithoutTop = 1;
inline constexpr uint32_t kMinPageSize = 1024;
inline constexpr uint32_t kMaxPageSize = 32768;
inline constexpr uint32_t kMaxHeight = 40;
// Every change takes a write lock on this byte, past any data, as table locks do.
inline constexpr uint64_t kLockByte = uint64_t{1} << 40;

// Header page offsets.
inline constexpr size_t kOffCounter = 8;
inline constexpr size_t kOffKeyText = 22;     // zero-terminated key expression
inline constexpr size_t kKeyTextMax = 256;    // characters, without the terminator
inline constexpr size_t kOffAfterText = 288;  // room for the text and the 10 bytes cut
inline constexpr size_t kOffJournal = 308;    // an unfinished change's journal page
inline constexpr size_t kOffTop = 320;        // the highest record number taken account of
inline constexpr size_t kOffChecksum = 324;
inline constexpr size_t kOffChecksumV1 = 320;
inline constexpr size_t kHeaderBytes = 328;  // what one header read fetches

// Tree page offsets.
inline constexpr size_t kPageHeaderBytes = 24;
enum class PageType : uint8_t { Leaf = 1, Inner = 2, Free = 3, Journal = 4 };

struct Header {
  uint32_t page_size = 4096;
  uint64_t counter = 0;
  uint32_t root = 1;
  NtxKeySpec key;
  bool unique = false;
  std::string key_text;
  uint32_t height = 1;
  uint32_t page_count = 2;  // pages in use, the header included
  uint32_t free_head = 0;
  uint32_t free_count = 0;
  uint64_t entries = 0;
  // While a change writes its pages: the page, past the pages in use, that lists the
  // former bytes of every page it overwrites (0 = no change under way).
  uint32_t journal = 0;
  // The highest record number the index has taken account of: every record up to it
  // was listed (or, in a unique index, left out for its key), so an entry for a number
  // above the table's count belongs to an append that has not counted it yet or never
  // will. kTopUnknown in a file written before the field existed.
  uint32_t top = 0;
  // Set in the header a build writes before its pages and cleared in the one it
  // writes after them: a build that did not finish leaves a file that says so.
  bool building = false;
};
inline constexpr uint32_t kTopUnknown = 0xFFFFFFFFu;

// Writes the header into the first kHeaderBytes of `out` (the checksum last).
void encode_header(const Header& h, uint8_t* out);
// Stores the header checksum for the fields as they are (tests and fuzzing seal
// crafted headers with it).
void seal_header(uint8_t* out);
// Parses and checks a header; an empty result names what is wrong in `why`.
std::optional<Header> decode_header(const uint8_t* in, size_t got, std::string& why);

// A fast 64-bit mix of the bytes folded to 32 bits: any changed byte changes the sum
// but for a chance of one in four billion.
uint32_t checksum(const uint8_t* p, size_t n, uint32_t seed = 0);

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t get32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint64_t get64(const uint8_t* p) { return uint64_t{get32(p)} | (uint64_t{get32(p + 4)} << 32); }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put64(uint8_t* p, uint64_t v) {
  put32(p, static_cast<uint32_t>(v));
  put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Entries of a leaf are (key, recno); of an inner page (key, recno, child): the
// separator is a lower bound of the child's entries (ignored for the first child).
inline size_t leaf_entry_size(int key_len) { return static_cast<size_t>(key_len) + 4; }
inline size_t inner_entry_size(int key_len) { return static_cast<size_t>(key_len) + 8; }
inline uint32_t capacity(uint32_t page_size, size_t entry_size) {
  return static_cast<uint32_t>((page_size - kPageHeaderBytes) / entry_size);
}

// Order of entries: key bytes, then record number.
inline int compare_entry(const uint8_t* a, const uint8_t* b, size_t key_len) {
  if (int c = std::memcmp(a, b, key_len)) return c;
  uint32_t ra = get32(a + key_len), rb = get32(b + key_len);
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// Views of one tree page's bytes.
class PageRef {
 public:
  PageRef(uint8_t* bytes, int key_len) : b_(bytes), klen_(static_cast<size_t>(key_len)) {}

  PageType type() const { return static_cast<PageType>(b_[4]); }
  bool leaf() const { return type() == PageType::Leaf; }
  uint32_t count() const { return get16(b_ + 6); }
  uint32_t level() const { return get16(b_ + 8); }
  uint32_t self() const { return get32(b_ + 12); }
  uint32_t next_free() const { return get32(b_ + 16); }
  size_t entry_size() const { return leaf() ? klen_ + 4 : klen_ + 8; }

  uint8_t* entry(uint32_t i) const { return b_ + kPageHeaderBytes + i * entry_size(); }
  uint32_t recno(uint32_t i) const { return get32(entry(i) + klen_); }
  uint32_t child(uint32_t i) const { return get32(entry(i) + klen_ + 4); }

  void init(PageType t, uint32_t level, uint32_t self_no);
  void set_count(uint32_t n) { put16(b_ + 6, static_cast<uint16_t>(n)); }
  void set_next_free(uint32_t n) { put32(b_ + 16, n); }
  void set_child(uint32_t i, uint32_t c) { put32(entry(i) + klen_ + 4, c); }
  // Opens a gap at i (entries i.. move up one) and fills it from `src` (entry_size bytes).
  void insert(uint32_t i, const uint8_t* src);
  void erase(uint32_t i);
  // Moves entries [from, count) to the end of `dst` (same type).
  void move_tail(uint32_t from, PageRef& dst);
  // Stores the checksum of the page (of page_size bytes).
  void seal(uint32_t page_size);
  bool sealed(uint32_t page_size) const;

 private:
  uint8_t* b_;
  size_t klen_;
};

}  // namespace kova::table::ntx
