// The variable save file: encoding, checked decoding, SAVE and RESTORE. The byte
// layout is written down in doc/savefile.md.
#include "services/vars/savefile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "services/files/file_bytes.h"
#include "services/value/error.h"

namespace kova::savefile {
namespace {

// The array holds exactly eight bytes and no closing NUL, so encode and decode always pair it with
// sizeof instead of treating it as a C string.
constexpr char kMagic[8] = {'K', 'O', 'V', 'A', 'M', 'E', 'M', '\x1a'};
constexpr uint16_t kVersion = 1;
// 8 magic bytes, 2 of version, 2 that must be zero and 4 of entry count; decode relies on this sum
// for its minimum size.
constexpr size_t kHeaderSize = 16;
constexpr size_t kTrailerSize = 4;
// Must stay at or below 255, because the name's length is stored in a single byte.
constexpr size_t kMaxName = 64;
constexpr uint32_t kMaxText = 16u << 20;  // one character value
constexpr uint32_t kMaxEntries = 1u << 20;
constexpr uint64_t kMaxFile = 256ull << 20;  // restore reads no larger file
constexpr size_t kMinEntry = 4;              // name length, 1-byte name, type, logical

// Runs each byte value through eight shifts, low bit first, so that crc32 can take a whole byte
// with one lookup.
constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

// CRC-32 as zip and PNG use it.
uint32_t crc32(std::string_view bytes) {
  static constexpr std::array<uint32_t, 256> table = make_crc_table();
  // Starting from all ones makes leading zero bytes change the result; from zero they would leave
  // it at zero.
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Used on both sides of the file: save skips a name that fails, encode throws on it and decode
// takes it as damage. A rule tightened here therefore also makes existing files with such names
// unreadable.
bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxName) return false;
  if (name[0] >= '0' && name[0] <= '9') return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Memo counts as text here and is written with type 'C', so a memo variable comes back from
// restore as a character value.
bool savable(const Value& v) { return v.is_text() || v.is_num() || v.is_date() || v.is_logic(); }

void put_u8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }

// Writes the low byte first whatever the host's byte order: the 16-bit value 0x0102 goes out as 02
// 01.
template <class T>
void put_le(std::string& out, T v) {
  auto u = static_cast<std::make_unsigned_t<T>>(v);
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Reads little-endian fields from the buffer; every read checks the bytes are there.
class Reader {
 public:
  // Only views and a reference are kept, so the bytes and the file name must both outlive the
  // Reader.
  Reader(std::string_view bytes, const std::string& file) : bytes_(bytes), file_(file) {}

  [[noreturn]] void damaged() const { throw RuntimeError(ErrorKind::OpenError).with_subject(file_); }
  size_t left() const { return bytes_.size() - pos_; }
  std::string_view take(size_t n) {
    // Compared with what is left rather than as pos_ + n, which could wrap around for a huge n.
    if (n > left()) damaged();
    std::string_view s = bytes_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  template <class T>
  T get() {
    std::string_view s = take(sizeof(T));
    std::make_unsigned_t<T> u = 0;
    // Each byte passes through unsigned char first; a plain signed char of 0x80 or more would
    // spread its sign over the higher bytes.
    for (size_t i = 0; i < sizeof(T); ++i)
      u |= static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>(s[i])) << (8 * i);
    return static_cast<T>(u);
  }

 private:
  std::string_view bytes_;
  const std::string& file_;
  size_t pos_ = 0;
};

// Reads just the payload, as decode has already taken the name and type byte. The cases must
// mirror the branches of encode in field order and width, or all later entries would be read out
// of step.
Value read_value(Reader& in, char type) {
  switch (type) {
    case 'C': {
      uint32_t len = in.get<uint32_t>();
      // Refused before anything is copied; take then checks that the bytes are really present.
      if (len > kMaxText) in.damaged();
      return Value::chr(std::string(in.take(len)));
    }
    case 'N': {
      uint64_t bits = in.get<uint64_t>();
      int16_t width = in.get<int16_t>();
      int16_t dec = in.get<int16_t>();
      if (width < 0 || dec < 0) in.damaged();
      double d;
      // Copying the bits keeps the double exact, including NaN and negative zero, with no trip
      // through decimal text.
      std::memcpy(&d, &bits, sizeof d);
      return Value::num(d, width, dec);
    }
    case 'D': {
      int32_t day = in.get<int32_t>();
      // Zero passes, since it is the empty date.
      if (day < 0) in.damaged();
      return Value::date(day);
    }
    case 'L': {
      uint8_t b = in.get<uint8_t>();
      if (b > 1) in.damaged();
      return Value::logic(b == 1);
    }
    default: in.damaged();
  }
}

}  // namespace

// Layout is header, entries, checksum. A single logical X set to true takes 4 bytes (1, 'X', 'L',
// 1), so the whole file has 16 + 4 + 4 = 24.
std::string encode(const std::vector<Entry>& entries) {
  std::string out(kMagic, sizeof kMagic);
  put_le<uint16_t>(out, kVersion);
  put_le<uint16_t>(out, 0);
  // The count is written as zero and patched after the loop, because skipped entries make it
  // smaller than entries.size().
  size_t count_at = out.size();
  put_le<uint32_t>(out, 0);
  uint32_t count = 0;
  for (const auto& [name, value] : entries) {
    if (!savable(value)) continue;  // arrays and NIL are not kept
    // save filters names and text lengths beforehand, so these two exceptions reach only direct
    // callers of encode.
    if (!valid_name(name)) throw std::invalid_argument("save file: bad variable name");
    put_u8(out, static_cast<uint8_t>(name.size()));
    out += name;
    if (value.is_text()) {
      if (value.text().size() > kMaxText) throw std::length_error("save file: text too long");
      put_u8(out, 'C');
      put_le<uint32_t>(out, static_cast<uint32_t>(value.text().size()));
      out += value.text();
    } else if (value.is_num()) {
      put_u8(out, 'N');
      uint64_t bits;
      double d = value.number();
      std::memcpy(&bits, &d, sizeof bits);
      put_le<uint64_t>(out, bits);
      put_le<int16_t>(out, static_cast<int16_t>(value.width()));
      put_le<int16_t>(out, static_cast<int16_t>(value.decimals()));
    } else if (value.is_date()) {
      put_u8(out, 'D');
      put_le<int32_t>(out, value.day());
    } else {
      put_u8(out, 'L');
      put_u8(out, value.truth() ? 1 : 0);
    }
    ++count;
  }
  std::string count_bytes;
  put_le<uint32_t>(count_bytes, count);
  out.replace(count_at, 4, count_bytes);
  // The checksum is computed before put_le appends to out, so it covers the header with its
  // patched count and every entry, but not itself.
  put_le<uint32_t>(out, crc32(out));
  return out;
}

std::vector<Entry> decode(std::string_view bytes, const std::string& file_name) {
  Reader whole(bytes, file_name);
  // Also keeps the subtraction below from wrapping around on a file shorter than the trailer.
  if (bytes.size() < kHeaderSize + kTrailerSize) whole.damaged();
  // The checksum first: nothing of a damaged file is looked at further.
  std::string_view body = bytes.substr(0, bytes.size() - kTrailerSize);
  Reader trailer(bytes.substr(body.size()), file_name);
  if (trailer.get<uint32_t>() != crc32(body)) whole.damaged();

  // This reader spans the body alone, so no entry can run into the checksum bytes.
  Reader in(body, file_name);
  if (in.take(sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) in.damaged();
  if (in.get<uint16_t>() != kVersion) in.damaged();
  if (in.get<uint16_t>() != 0) in.damaged();
  uint32_t count = in.get<uint32_t>();
  // A lying count cannot make us reserve more than the bytes could hold.
  if (count > kMaxEntries || count > in.left() / kMinEntry) in.damaged();

  std::vector<Entry> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t name_len = in.get<uint8_t>();
    std::string name(in.take(name_len));
    if (!valid_name(name)) in.damaged();
    char type = static_cast<char>(in.get<uint8_t>());
    entries.emplace_back(std::move(name), read_value(in, type));
  }
  // Bytes left after the last entry mean that count and contents disagree, even though the
  // checksum matched.
  if (in.left() != 0) in.damaged();
  return entries;
}

void save(io::FileIO& fs, const std::string& host_path, const Vars& vars, std::string_view mask) {
  std::vector<Entry> entries;
  // matching returns names sorted and without duplicates, so unchanged variables encode to the
  // same bytes each time; the comparison with the held file depends on that. For a name present in
  // several frames, find picks the innermost value.
  for (const std::string& name : vars.matching(mask)) {
    const Value* v = vars.find(name);
    if (!v || !savable(*v) || !valid_name(name)) continue;
    // Reported here as a RuntimeError naming the file, before encode would throw its length_error.
    if (v->is_text() && v->text().size() > kMaxText)
      throw RuntimeError(ErrorKind::OpenError).with_subject(host_path).with_os_error(EFBIG);
    entries.emplace_back(name, *v);
  }
  const std::string bytes = encode(entries);
  // A file that holds these very settings is left as it is: every start saves them
  // again, and a full disk or a read-only directory must not fail a save that
  // changes nothing.
  std::string held;
  if (files::read_file(fs, host_path, held, bytes.size()).ok() && held == bytes) return;
  io::Status st = files::atomic_write(fs, host_path, bytes);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(host_path).with_os_error(st.err);
}

// Assignment goes through Vars::set, so a name already visible is overwritten where it lives, be
// it a public or an outer frame's private. If a file holds a name twice, the later entry wins.
void restore(io::FileIO& fs, const std::string& host_path, Vars& vars) {
  std::string bytes;
  io::Status st = files::read_file(fs, host_path, bytes, kMaxFile);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(host_path).with_os_error(st.err);
  // Decoded whole before the first assignment, so a damaged file assigns nothing.
  for (auto& [name, value] : decode(bytes, host_path)) vars.set(name, std::move(value));
}

}  // namespace kova::savefile
