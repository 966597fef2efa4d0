// kovadb dump: the records are read in blocks straight from the file and their values
// cut from the stored bytes into one output buffer written in large blocks, since a
// dump of a large table is all formatting.
#include "kovadb_dump.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "services/table/dbf_field.h"
#include "services/table/table.h"
#include "services/value/date.h"

namespace kova::tools {
namespace {

constexpr size_t kFlushAt = size_t{1} << 20;
// Records are read about this many bytes at a time, a block that stays in the cache
// while it is formatted.
constexpr size_t kBlockBytes = size_t{1} << 17;
// The block has this many bytes of slack behind its last record, so that a field is
// read eight bytes at a time without a test for its end.
constexpr size_t kSlack = 8;

// Eight bytes at a time: a dump is mostly the bytes of character fields, their padding
// and the test for the bytes that need quotes or a blank in place of a NUL.
uint64_t word_at(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
constexpr uint64_t broadcast(char c) { return 0x0101010101010101ull * static_cast<unsigned char>(c); }
// Non-zero when a byte of `w` is zero (exact as to whether one is; the bytes below the
// first zero byte are never marked).
constexpr uint64_t zero_byte(uint64_t w) { return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull; }
constexpr uint64_t kBlanks = broadcast(' ');
// The bytes of a word that lie inside a field of `left` more bytes (little-endian).
constexpr uint64_t first_bytes(size_t left) { return left >= 8 ? ~0ull : (1ull << (8 * left)) - 1; }

struct Found {
  bool quote = false;  // a comma, quote or line end: the value is quoted
  bool nul = false;    // a NUL, read as a blank
};

Found scan_text(const char* p, size_t len) {
  uint64_t quote = 0, nul = 0;
  for (size_t i = 0; i < len; i += 8) {
    const uint64_t keep = first_bytes(len - i) & 0x8080808080808080ull;
    const uint64_t w = word_at(p + i);
    quote |= (zero_byte(w ^ broadcast(',')) | zero_byte(w ^ broadcast('"')) | zero_byte(w ^ broadcast('\r')) |
              zero_byte(w ^ broadcast('\n'))) &
             keep;
    nul |= zero_byte(w) & keep;
  }
  return {quote != 0, nul != 0};
}

size_t without_trailing_blanks(const char* p, size_t n) {
  while (n >= 8 && word_at(p + n - 8) == kBlanks) n -= 8;
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

bool all_stars(const char* p, size_t n) {
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i)
    if (p[i] != '*') return false;
  return true;
}

bool logical_true(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

// A valid stored date's digits are the ones it is written with.
bool valid_date(const char* p, size_t len) { return len == 8 && date::from_dtos(std::string_view(p, 8)) != kEmptyDate; }

// The output: bytes are put at `at`, and room is made before each record for the
// most that record can take.
class Output {
 public:
  Output(std::ostream& out, size_t most_per_record) : out_(out) {
    buf_.resize(kFlushAt + most_per_record);
    at_ = buf_.data();
  }

  void room(size_t most) {
    if (static_cast<size_t>(at_ - buf_.data()) >= kFlushAt) flush();
    const size_t used = static_cast<size_t>(at_ - buf_.data());
    if (buf_.size() - used < most) {
      buf_.resize(used + most);
      at_ = buf_.data() + used;
    }
  }
  void put(char c) { *at_++ = c; }
  void put(const char* p, size_t n) {
    std::memcpy(at_, p, n);
    at_ += n;
  }
  void blanks(size_t n) {
    std::memset(at_, ' ', n);
    at_ += n;
  }
  char* at() { return at_; }
  void advance(size_t n) { at_ += n; }
  void flush() {
    out_.write(buf_.data(), static_cast<std::streamsize>(at_ - buf_.data()));
    at_ = buf_.data();
  }

 private:
  std::ostream& out_;
  std::string buf_;
  char* at_ = nullptr;
};

// A CSV cell: quoted, with quotes doubled, when it holds a comma, quote or line end;
// a character field's NULs read as blanks (as other programs pad with them). Takes at
// most 2 * len + 2.
void put_cell(Output& o, const char* p, size_t len, Found f) {
  if (!f.quote && !f.nul) {
    o.put(p, len);
    return;
  }
  if (f.quote) o.put('"');
  for (size_t i = 0; i < len; ++i) {
    const char c = f.nul && p[i] == '\0' ? ' ' : p[i];
    if (c == '"') o.put('"');
    o.put(c);
  }
  if (f.quote) o.put('"');
}

// Values of a record, read with the block's slack behind them: NULs kept as they are.
void put_cell(Output& o, const char* p, size_t len) { put_cell(o, p, len, {scan_text(p, len).quote, false}); }

// Texts with no slack behind them (names, memo texts), a byte at a time.
void put_text_cell(Output& o, std::string_view v) {
  const bool quote = v.find_first_of(",\"\r\n") != std::string_view::npos;
  put_cell(o, v.data(), v.size(), {quote, false});
}

struct Column {
  char type;
  size_t offset, len;
};

std::vector<Column> columns_of(const table::Table& t) {
  std::vector<Column> out;
  for (const auto& f : t.fields()) out.push_back({f.type, static_cast<size_t>(f.offset), static_cast<size_t>(f.len)});
  return out;
}

// The most one record's line takes, its memo texts aside.
size_t most_per_record(const std::vector<Column>& columns) {
  size_t n = 4;
  for (const Column& c : columns) n += 2 * c.len + 3;
  return n;
}

void put_csv_record(table::Table& t, const std::vector<Column>& columns, const char* rec, Output& o) {
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    const char* p = rec + c.offset;
    switch (c.type) {
      case 'C': {
        // A NUL reads as a blank, so it is a trailing blank too.
        const Found f = scan_text(p, c.len);
        size_t n = c.len;
        if (f.nul)
          while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
        else
          n = without_trailing_blanks(p, n);
        put_cell(o, p, n, f.nul ? scan_text(p, n) : f);
        break;
      }
      case 'N': {
        if (all_stars(p, c.len)) break;
        size_t from = 0, n = c.len;
        while (from < n && p[from] == ' ') ++from;
        while (n > from && p[n - 1] == ' ') --n;
        put_cell(o, p + from, n - from);
        break;
      }
      case 'D':
        if (valid_date(p, c.len)) {
          char* at = o.at();
          std::memcpy(at, p, 4);
          at[4] = '-';
          std::memcpy(at + 5, p + 4, 2);
          at[7] = '-';
          std::memcpy(at + 8, p + 6, 2);
          o.advance(10);
        }
        break;
      case 'L': {
        // A `?` is a logical not yet given (dBASE's own mark), kept apart from F.
        const char v = c.len == 0 ? ' ' : p[0];
        o.put(logical_true(v) ? 'T' : (v == '?' ? '?' : 'F'));
        break;
      }
      case 'M': {
        // Room for the text and, once more, for the rest of the record.
        const std::string text = t.get(static_cast<int>(i)).text();
        o.room(2 * text.size() + 3 + most_per_record(columns));
        put_text_cell(o, text);
        break;
      }
      default: put_cell(o, p, c.len);
    }
    o.put(',');
  }
  if (rec[0] == static_cast<char>(table::kDeletedFlag)) o.put('*');
  o.put('\n');
}

bool all_blank(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != ' ') return false;
  return true;
}

void put_sdf_record(const std::vector<Column>& columns, const char* rec, Output& o) {
  for (const Column& c : columns) {
    const char* p = rec + c.offset;
    switch (c.type) {
      case 'M': break;
      case 'L': {
        const char v = c.len == 0 ? ' ' : p[0];
        o.put(logical_true(v) ? 'T' : (v == '?' ? '?' : all_blank(p, c.len) ? ' ' : 'F'));
        break;
      }
      case 'N':
        if (all_stars(p, c.len))
          o.blanks(c.len);
        else
          o.put(p, c.len);
        break;
      case 'D':
        if (valid_date(p, c.len))
          o.put(p, 8);
        else
          o.blanks(8);
        break;
      case 'C': {
        char* at = o.at();
        o.put(p, c.len);
        if (scan_text(p, c.len).nul) std::replace(at, at + c.len, '\0', ' ');
        break;
      }
      default: o.put(p, c.len);
    }
  }
  o.put("\r\n", 2);
}

}  // namespace

void write_dump(table::Table& t, bool sdf, std::ostream& out) {
  const std::vector<Column> columns = columns_of(t);
  const bool memos = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.type == 'M'; });
  const size_t most = most_per_record(columns);
  Output o(out, most);
  if (!sdf) {
    for (const auto& f : t.fields()) {
      o.room(2 * f.name.size() + 3);
      put_text_cell(o, f.name);
      o.put(',');
    }
    o.room(2);
    o.put("*\n", 2);
  }
  // One pass in record order over the records counted at the start, read in blocks
  // straight from the file.
  const size_t len = t.header().record_len;
  const uint32_t per_block = static_cast<uint32_t>(std::max<size_t>(1, kBlockBytes / len));
  std::vector<char> block(per_block * len + kSlack, ' ');
  const uint32_t count = t.record_count();
  for (uint32_t r = 1; r <= count;) {
    const uint32_t want = std::min(per_block, count - r + 1);
    const uint32_t got = t.read_records(r, want, block.data());
    for (uint32_t i = 0; i < got; ++i) {
      const char* rec = block.data() + static_cast<size_t>(i) * len;
      // The memo texts come through the record buffer, made current from the block's
      // bytes, so that each text is the one the block's record names.
      if (memos) t.show_staged(r + i, std::string_view(rec, len));
      o.room(most);
      if (sdf)
        put_sdf_record(columns, rec, o);
      else
        put_csv_record(t, columns, rec, o);
    }
    if (got < want) break;  // the file was cut short
    r += got;
  }
  o.room(1);
  if (sdf) o.put('\x1a');
  o.flush();
}

}  // namespace kova::tools
