// Header and field descriptors of the dBASE III table file.
#include "services/table/dbf_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::table {
namespace {

// Translates between the raw header bytes of a table file and a DbfHeader, working only on bytes
// in memory. Reading goes through parse_header, which refuses a layout that cannot be used and
// passes lesser oddities on as notes. Creation runs the other way: layout_header validates the
// field specs and computes lengths and offsets, then build_header turns the result into bytes.
// build_count_bytes yields the date and count alone, so build_header and a later rewrite of those
// bytes share one encoding. A separate marker header stands for a replaced file.
constexpr std::string_view kMovedMark = "KOVA-MOVED";
constexpr size_t kMovedMarkAt = 12;

// Numbers are assembled byte by byte, low byte first, so the result depends neither on the host's
// byte order nor on alignment.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw RuntimeError(ErrorKind::OpenError, why).with_subject(path);
}

std::string hex_byte(unsigned b) {
  static const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[(b >> 4) & 15] + digits[b & 15];
}

// Expects a name already in upper case and stripped of trailing blanks. The casts to unsigned char
// matter because isalpha and isalnum are undefined for negative char values.
bool valid_name(const std::string& n) {
  if (n.empty() || n.size() > 10) return false;
  unsigned char first = static_cast<unsigned char>(n[0]);
  if (!std::isalpha(first) && first != '_') return false;
  return std::all_of(n.begin(), n.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

bool DbfHeader::has_memo() const {
  return std::any_of(fields.begin(), fields.end(), [](const FieldDesc& f) { return f.type == 'M'; });
}

uint32_t header_count(const uint8_t* first32) { return get32(first32 + 4); }

DbfHeader parse_header(std::string_view bytes, uint64_t file_size, const std::string& path,
                       std::vector<std::string>* notes) {
  // Callers that want no remarks pass a null notes pointer, and the text is then dropped.
  auto note = [&](std::string text) {
    if (notes) notes->push_back(std::move(text));
  };
  if (bytes.size() < kFileHeaderSize) refuse(path, "not a table: shorter than a table header");
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  DbfHeader h;
  h.version = p[0];
  if (h.version != kVersionPlain && h.version != kVersionMemo)
    refuse(path, "not a table: signature " + hex_byte(h.version) + " is not a dBASE III table");
  unsigned yb = p[1];
  // Two conventions for the year byte are accepted: 26 is taken as 2026, and 126, the form
  // build_count_bytes writes, also gives 1900 + 126 = 2026.
  h.year = yb < 80 ? 2000 + static_cast<int>(yb) : 1900 + static_cast<int>(yb);
  h.month = p[2];
  h.day = p[3];
  h.count = get32(p + 4);
  h.header_len = get16(p + 8);
  h.record_len = get16(p + 10);
  if (h.header_len < kFileHeaderSize + 1)
    refuse(path, "not a table: header length " + std::to_string(h.header_len) + " leaves no room for fields");
  // Both limits are needed: the descriptor loop reads bytes up to header_len, and the subtraction
  // from file_size further down must not wrap below zero.
  if (h.header_len > bytes.size() || h.header_len > file_size)
    refuse(path, "not a table: the file is shorter than its header length " + std::to_string(h.header_len));

  // Descriptors run in 32-byte steps until the 0x0D slot or the end of the header.
  size_t off = kFileHeaderSize;
  int offset = 1;
  // The bound is tested before p[off] is read, and a whole descriptor must fit, so a missing
  // terminator cannot carry the loop past the header.
  while (off + kDescriptorSize <= h.header_len && p[off] != kDescriptorEnd) {
    const uint8_t* d = p + off;
    size_t nlen = 0;
    while (nlen < 11 && d[nlen] != 0) ++nlen;
    // The name slot is 11 bytes and may lack a zero, hence the explicit length. Blanks used as
    // padding are trimmed so that lookups by name still match.
    const std::string_view name = text::trim(std::string_view(reinterpret_cast<const char*>(d), nlen));
    FieldDesc f;
    f.name = text::upper(name);
    size_t number = h.fields.size() + 1;
    if (f.name.empty()) refuse(path, "not a table: field " + std::to_string(number) + " has no name");
    char t = static_cast<char>(std::toupper(d[11]));
    if (t == 'F') t = 'N';  // a float field is laid out like a numeric one
    if (t != 'C' && t != 'N' && t != 'D' && t != 'L' && t != 'M')
      refuse(path, "not a table: field " + f.name + " has the unknown type " + hex_byte(d[11]));
    f.type = t;
    f.len = d[16];
    f.dec = d[17];
    if (t == 'C') {
      // For example, a length byte of 44 with a decimals byte of 1 is a width of 44 + 256 = 300.
      f.len += f.dec * 256;  // wide character fields keep the high byte in the decimals
      f.dec = 0;
    } else if (t != 'N') {
      f.dec = 0;
    }
    if (f.len == 0) refuse(path, "not a table: field " + f.name + " has width 0");
    if (t == 'N' && f.dec > 0 && f.dec >= f.len)
      note("field " + f.name + " has " + std::to_string(f.dec) + " decimals in a width of " + std::to_string(f.len));
    // Offsets are running sums: fields of widths 10 and 5 start at 1 and 11, and offset ends at
    // 16, the smallest record length that holds them.
    f.offset = offset;
    offset += f.len;
    h.fields.push_back(std::move(f));
    off += kDescriptorSize;
  }
  if (h.fields.empty()) refuse(path, "not a table: no field descriptors");
  if (off >= h.header_len || p[off] != kDescriptorEnd) note("the field descriptors lack their 0x0D terminator");
  // A shorter record would let the last fields reach into the next record, so this is refused,
  // while surplus bytes below merely earn a note.
  if (static_cast<uint32_t>(offset) > h.record_len)
    refuse(path, "not a table: record length " + std::to_string(h.record_len) + " is shorter than the " +
                     std::to_string(offset) + " bytes its fields need");
  if (static_cast<uint32_t>(offset) < h.record_len)
    note("record length " + std::to_string(h.record_len) + " is longer than the " + std::to_string(offset) +
         " bytes its fields need");
  if (h.version == kVersionPlain && h.has_memo()) note("the table has memo fields but a signature without memo");

  // What lies past the counted records is the check's to name, as it is when asked:
  // the next append removes what a writer that died left there.
  uint64_t whole = (file_size - h.header_len) / h.record_len;
  if (h.count > whole)
    note("the header counts " + std::to_string(h.count) + " records but the file holds only " + std::to_string(whole) +
         " whole records");
  return h;
}

// The date and count keep their zero defaults here.
DbfHeader layout_header(const std::vector<FieldSpec>& specs, const std::string& path) {
  if (specs.empty()) refuse(path, "a table needs at least one field");
  if (specs.size() > 255) refuse(path, "a table holds at most 255 fields");
  DbfHeader h;
  int offset = 1;
  for (const FieldSpec& s : specs) {
    FieldDesc f;
    f.name = text::upper(s.name);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(s.type)));
    f.len = s.len;
    f.dec = s.dec;
    const std::string who = "field " + (f.name.empty() ? std::string("without a name") : f.name);
    if (!valid_name(f.name))
      refuse(path, who + ": a name is 1 to 10 letters, digits or _, beginning with a letter or _");
    // Names are compared after upper-casing, so "Name" and "NAME" count as duplicates.
    for (const FieldDesc& g : h.fields)
      if (g.name == f.name) refuse(path, who + " appears twice");
    switch (f.type) {
      case 'C':
        if (f.len < 1 || f.len > 254) refuse(path, who + ": a character width is 1 to 254");
        f.dec = 0;
        break;
      case 'N':
        if (f.len < 1 || f.len > 19) refuse(path, who + ": a numeric width is 1 to 19");
        // The point and one leading digit take two places: width 5 allows 3 decimals, as in 9.999,
        // and width 2 allows none.
        if (f.dec < 0 || f.dec > 15 || (f.dec > 0 && f.dec > f.len - 2))
          refuse(path, who + ": decimals are 0 to 15 and leave room for a digit and the point");
        break;
      case 'D':
        // For D, L and M the width is fixed by the type, and whatever the spec gave is overwritten
        // without an error.
        f.len = 8;
        f.dec = 0;
        break;
      case 'L':
        f.len = 1;
        f.dec = 0;
        break;
      case 'M':
        f.len = 10;
        f.dec = 0;
        break;
      default: refuse(path, who + ": the type is one of C, N, D, L, M");
    }
    f.offset = offset;
    offset += f.len;
    h.fields.push_back(std::move(f));
  }
  if (offset > 65535) refuse(path, "the record would be longer than 65535 bytes");
  h.version = h.has_memo() ? kVersionMemo : kVersionPlain;
  h.header_len = static_cast<uint32_t>(kFileHeaderSize + kDescriptorSize * h.fields.size() + 1);
  h.record_len = static_cast<uint32_t>(offset);
  return h;
}

// Needs header_len to cover 32 bytes per field plus 33, as layout_header computes it, because the
// descriptors and terminator are written into a string of exactly that size.
std::string build_header(const DbfHeader& h) {
  std::string out(h.header_len, '\0');
  out[0] = static_cast<char>(h.version);
  std::string counts = build_count_bytes(h);
  out.replace(1, counts.size(), counts);
  put16(out, 8, h.header_len);
  put16(out, 10, h.record_len);
  size_t off = kFileHeaderSize;
  for (const FieldDesc& f : h.fields) {
    // At most 10 bytes are copied, so byte 10 of the slot stays zero and ends the name.
    std::memcpy(&out[off], f.name.data(), std::min<size_t>(f.name.size(), 10));
    out[off + 11] = f.type;
    out[off + 16] = static_cast<char>(f.len & 0xFF);
    // The inverse of the width folding in parse_header: a character width of 300 is stored as 44
    // here in byte 16 and 1 in byte 17.
    out[off + 17] = static_cast<char>(f.type == 'C' ? (f.len >> 8) : f.dec);
    off += kDescriptorSize;
  }
  out[off] = static_cast<char>(kDescriptorEnd);
  return out;
}

std::string build_count_bytes(const DbfHeader& h) {
  std::string out(7, '\0');
  // Years before 1900, including an unset 0, are stored as 0, and the clamp keeps later ones
  // within one byte.
  int y = h.year >= 1900 ? h.year - 1900 : 0;
  out[0] = static_cast<char>(std::clamp(y, 0, 255));
  out[1] = static_cast<char>(h.month);
  out[2] = static_cast<char>(h.day);
  put32(out, 3, h.count);
  return out;
}

// The zero version byte also makes parse_header refuse these bytes as a table.
std::string moved_file_header() {
  std::string head(32, '\0');
  head.replace(kMovedMarkAt, kMovedMark.size(), kMovedMark);
  return head;
}

// The length test comes first, so a head shorter than 22 bytes, even an empty one, answers false
// without being indexed.
bool is_moved_file_header(std::string_view head) {
  return head.size() >= kMovedMarkAt + kMovedMark.size() && head[0] == 0 &&
         head.substr(kMovedMarkAt, kMovedMark.size()) == kMovedMark;
}

}  // namespace kova::table
