// Encoding and checking of the index header page and of tree pages.
#include "services/table/internal/ntx_format.h"

#include <algorithm>
#include <bit>

namespace kova::table::ntx {
namespace {

// Turns the index header into bytes and back, and edits entries inside tree pages. Decoding checks
// the size, signature, version and checksum before it takes up the other fields, and hands back
// the first failed check as text instead of throwing. The page edits shift whole entries of one
// size and leave the page checksum stale, so a page has to be sealed after its last edit and
// before it is written, as commit does.
bool valid_key_type(uint8_t t) { return t == 'C' || t == 'N' || t == 'D' || t == 'L'; }

// The header checksum covers the fixed fields around the key text, not the text: the
// visual index builder cuts the text back by writing zeros into the file itself.
uint32_t header_checksum(const uint8_t* in, size_t checksum_at = kOffChecksum) {
  // Joins the part before the key text to the part after it, stopping short of the checksum
  // itself; the two header versions differ here only in where the second part ends.
  uint8_t fields[kOffKeyText + (kOffChecksum - kOffAfterText)];
  std::memcpy(fields, in, kOffKeyText);
  std::memcpy(fields + kOffKeyText, in + kOffAfterText, checksum_at - kOffAfterText);
  return checksum(fields, kOffKeyText + (checksum_at - kOffAfterText), 0x4e5458u);
}

}  // namespace

// Mixes 8 bytes at a time, then one last word holding the 0 to 7 bytes left over: 20 bytes give
// words at 0 and 8 and a tail of 4. Length and seed go into the starting state. Stored headers and
// pages depend on the exact result, so a change to any step makes existing files fail their check.
uint32_t checksum(const uint8_t* p, size_t n, uint32_t seed) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t h = (uint64_t{seed} << 32) ^ n ^ 0x2545F4914F6CDD1Dull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = std::rotl(h ^ w, 29) * kMul;
  }
  uint64_t tail = 0;
  for (size_t k = 0; i < n; ++i, ++k) tail |= uint64_t{p[i]} << (8 * k);
  h = std::rotl(h ^ tail, 29) * kMul;
  h ^= h >> 31;
  h *= kMul;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void encode_header(const Header& h, uint8_t* out) {
  // Clearing first leaves zeros after a short key text, and decoding needs that zero to find its
  // end.
  std::memset(out, 0, kHeaderBytes);
  std::memcpy(out, kMagic, 4);
  put16(out + 4, kVersion);
  put16(out + 6, static_cast<uint16_t>(h.page_size));
  put64(out + kOffCounter, h.counter);
  put32(out + 16, h.root);
  out[20] = static_cast<uint8_t>(h.key.type);
  out[21] = h.unique ? 1 : 0;
  std::memcpy(out + kOffKeyText, h.key_text.data(), std::min(h.key_text.size(), kKeyTextMax));
  put16(out + 288, static_cast<uint16_t>(h.key.length));
  out[290] = static_cast<uint8_t>(h.key.decimals);
  put32(out + 292, h.height);
  put32(out + 296, h.page_count);
  put32(out + 300, h.free_head);
  put32(out + 304, h.free_count);
  put32(out + kOffJournal, h.journal);
  put64(out + 312, h.entries);
  put32(out + kOffTop, h.top);
  out[291] = h.building ? 1 : 0;
  // Has to come last, since it covers the fields stored above.
  put32(out + kOffChecksum, header_checksum(out));
}

// Writes at the current version's checksum offset, so the buffer must hold that layout.
void seal_header(uint8_t* out) { put32(out + kOffChecksum, header_checksum(out)); }

std::optional<Header> decode_header(const uint8_t* in, size_t got, std::string& why) {
  auto bad = [&](const char* text) -> std::optional<Header> {
    why = text;
    return std::nullopt;
  };
  if (got == 0) return bad("the file is empty: an index rebuild did not finish; rebuild it");
  if (got < kHeaderBytes) return bad("the header is cut short");
  if (std::memcmp(in, kMagic, 4) != 0) return bad("no index signature");
  const uint16_t version = get16(in + 4);
  if (version != kVersion && version != kVersionWithoutTop) return bad("unknown index version");
  // The older version keeps its checksum at another offset and has no record count, so `top` is
  // reported as unknown.
  const size_t checksum_at = version == kVersion ? kOffChecksum : kOffChecksumV1;
  if (get32(in + checksum_at) != header_checksum(in, checksum_at)) return bad("header checksum mismatch");
  Header h;
  h.top = version == kVersion ? get32(in + kOffTop) : kTopUnknown;
  // Tested ahead of the tree fields because a build first writes this flag with root, height and
  // page count not yet set.
  if (in[291] == 1) return bad("an index rebuild did not finish: rebuild it");
  h.page_size = get16(in + 6);
  if (h.page_size < kMinPageSize || h.page_size > kMaxPageSize || !std::has_single_bit(h.page_size))
    return bad("bad page size");
  h.counter = get64(in + kOffCounter);
  h.root = get32(in + 16);
  if (!valid_key_type(in[20])) return bad("bad key type");
  h.key.type = static_cast<NtxKeyType>(in[20]);
  if (in[21] > 1) return bad("bad unique flag");
  h.unique = in[21] == 1;
  const uint8_t* text = in + kOffKeyText;
  // The search is bounded by the text field, so an unterminated text cannot run on into the fields
  // behind it.
  const void* end = std::memchr(text, 0, kOffAfterText - kOffKeyText);
  if (!end) return bad("key expression not terminated");
  h.key_text.assign(reinterpret_cast<const char*>(text), static_cast<const uint8_t*>(end) - text);
  h.key.length = get16(in + 288);
  h.key.decimals = in[290];
  if (h.key.length < 1 || h.key.length > kNtxMaxKeyLength) return bad("bad key length");
  if (h.key.decimals > 30) return bad("bad key decimals");
  if (capacity(h.page_size, inner_entry_size(h.key.length)) < 4) return bad("page too small for the key");
  h.height = get32(in + 292);
  h.page_count = get32(in + 296);
  h.free_head = get32(in + 300);
  h.free_count = get32(in + 304);
  h.entries = get64(in + 312);
  h.journal = get32(in + kOffJournal);
  if (h.height < 1 || h.height > kMaxHeight) return bad("bad tree height");
  // The header page and at least one tree page, as even an empty index has a leaf.
  if (h.page_count < 2) return bad("bad page count");
  if (h.root < 1 || h.root >= h.page_count) return bad("root page outside the file");
  // Page 0 is the header, so a head of 0 means an empty list, and head and count must be zero
  // together.
  if (h.free_head >= h.page_count || h.free_count >= h.page_count || (h.free_head == 0) != (h.free_count == 0))
    return bad("bad free list");
  // A journal starts at or past the page count: with 10 pages, 10 is accepted and 9 refused.
  if (h.journal != 0 && h.journal < h.page_count) return bad("journal inside the pages in use");
  return h;
}

// Clears the page header only; entry bytes behind it stay as they were.
void PageRef::init(PageType t, uint32_t level, uint32_t self_no) {
  std::memset(b_, 0, kPageHeaderBytes);
  b_[4] = static_cast<uint8_t>(t);
  put16(b_ + 8, static_cast<uint16_t>(level));
  put32(b_ + 12, self_no);
}

// The page must have room for one more entry and `i` may be at most the count, where nothing
// shifts and the entry is appended. `src` must not point into the entries being shifted, as it is
// copied after the move.
void PageRef::insert(uint32_t i, const uint8_t* src) {
  const size_t es = entry_size();
  uint8_t* at = entry(i);
  std::memmove(at + es, at, (count() - i) * es);
  std::memcpy(at, src, es);
  set_count(count() + 1);
}

// `i` must be below the count, or the unsigned length wraps. Erasing entry 1 of 5 moves three
// entries down.
void PageRef::erase(uint32_t i) {
  const size_t es = entry_size();
  uint8_t* at = entry(i);
  std::memmove(at, at + es, (count() - i - 1) * es);
  set_count(count() - 1);
}

// Appends behind what `dst` already holds, so its entries must sort before the moved ones and it
// must have the room. With 10 entries and `from` 6, four move and six stay. The copy needs two
// separate pages.
void PageRef::move_tail(uint32_t from, PageRef& dst) {
  const uint32_t n = count() - from;
  std::memcpy(dst.entry(dst.count()), entry(from), n * entry_size());
  dst.set_count(dst.count() + n);
  set_count(from);
}

// Starts at byte 4 to leave out the checksum's own place, and runs over the whole page, unused
// space included.
void PageRef::seal(uint32_t page_size) { put32(b_, checksum(b_ + 4, page_size - 4)); }

bool PageRef::sealed(uint32_t page_size) const { return get32(b_) == checksum(b_ + 4, page_size - 4); }

}  // namespace kova::table::ntx
