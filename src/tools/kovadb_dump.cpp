// kovadb dump: the values are cut from the record bytes straight into one output
// buffer written in large blocks, since a dump of a large table is all formatting.
#include "kovadb_dump.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "services/table/dbf_field.h"
#include "services/table/table.h"
#include "services/value/date.h"
#include "services/value/text.h"

namespace kova::tools {
namespace {

constexpr size_t kFlushAt = size_t{1} << 20;

// Eight bytes at a time: a dump is mostly the bytes of character fields, their padding
// and the test for the four bytes that need quotes.
uint64_t word_at(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
constexpr uint64_t broadcast(char c) { return 0x0101010101010101ull * static_cast<unsigned char>(c); }
// Non-zero when a byte of `w` is zero.
constexpr uint64_t zero_byte(uint64_t w) { return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull; }

bool needs_quotes(std::string_view v) {
  size_t i = 0;
  for (; i + 8 <= v.size(); i += 8) {
    const uint64_t w = word_at(v.data() + i);
    if (zero_byte(w ^ broadcast(',')) | zero_byte(w ^ broadcast('"')) | zero_byte(w ^ broadcast('\r')) |
        zero_byte(w ^ broadcast('\n')))
      return true;
  }
  for (; i < v.size(); ++i)
    if (v[i] == ',' || v[i] == '"' || v[i] == '\r' || v[i] == '\n') return true;
  return false;
}

std::string_view without_trailing_blanks(std::string_view s) {
  size_t n = s.size();
  while (n >= 8 && word_at(s.data() + n - 8) == broadcast(' ')) n -= 8;
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

void append_csv_cell(std::string_view v, std::string& out) {
  if (!needs_quotes(v)) {
    out += v;
    return;
  }
  out += '"';
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A character field reads NULs as blanks (as other programs pad with them).
std::string_view text_of(std::string_view raw, std::string& scratch) {
  if (raw.find('\0') == std::string_view::npos) return raw;
  scratch.assign(raw);
  std::replace(scratch.begin(), scratch.end(), '\0', ' ');
  return scratch;
}

// YYYYMMDD of a valid stored date, else nothing. A valid date's stored digits are
// the ones it would be written with.
bool date_digits(std::string_view raw, char ymd[8]) {
  if (raw.size() != 8 || date::from_dtos(raw) == kEmptyDate) return false;
  std::copy_n(raw.data(), 8, ymd);
  return true;
}

bool logical_true(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

void append_csv_record(table::Table& t, std::string& out, std::string& scratch) {
  const auto& fields = t.fields();
  for (int i = 0; i < t.field_count(); ++i) {
    const table::FieldDesc& f = fields[static_cast<size_t>(i)];
    const RawField raw = t.raw(i);
    const std::string_view bytes(raw.bytes, static_cast<size_t>(raw.len));
    switch (f.type) {
      case 'C': append_csv_cell(without_trailing_blanks(text_of(bytes, scratch)), out); break;
      case 'N':
        if (!table::null_number(bytes)) append_csv_cell(text::trim(bytes), out);
        break;
      case 'D': {
        char ymd[8];
        if (date_digits(bytes, ymd)) {
          out.append(ymd, 4);
          out += '-';
          out.append(ymd + 4, 2);
          out += '-';
          out.append(ymd + 6, 2);
        }
        break;
      }
      case 'L': {
        // A `?` is a logical not yet given (dBASE's own mark), kept apart from F.
        const char c = bytes.empty() ? ' ' : bytes[0];
        out += logical_true(c) ? 'T' : (c == '?' ? '?' : 'F');
        break;
      }
      case 'M': append_csv_cell(t.get(i).text(), out); break;
      default: append_csv_cell(bytes, out);
    }
    out += ',';
  }
  if (t.deleted()) out += '*';
  out += '\n';
}

void append_sdf_record(table::Table& t, std::string& out) {
  const auto& fields = t.fields();
  for (int i = 0; i < t.field_count(); ++i) {
    const table::FieldDesc& f = fields[static_cast<size_t>(i)];
    if (f.type == 'M') continue;
    const RawField raw = t.raw(i);
    const std::string_view bytes(raw.bytes, static_cast<size_t>(raw.len));
    switch (f.type) {
      case 'L': {
        const char c = bytes.empty() ? ' ' : bytes[0];
        out += logical_true(c) ? 'T' : (c == '?' ? '?' : text::trim(bytes).empty() ? ' ' : 'F');
        break;
      }
      case 'N':
        if (table::null_number(bytes))
          out.append(bytes.size(), ' ');
        else
          out += bytes;
        break;
      case 'D': {
        char ymd[8];
        if (date_digits(bytes, ymd))
          out.append(ymd, 8);
        else
          out.append(8, ' ');
        break;
      }
      case 'C': {
        const size_t at = out.size();
        out += bytes;
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '\0', ' ');
        break;
      }
      default: out += bytes;
    }
  }
  out += "\r\n";
}

}  // namespace

void write_dump(table::Table& t, bool sdf, std::ostream& out) {
  std::string buf, scratch;
  buf.reserve(kFlushAt + 4096);
  if (!sdf) {
    for (const auto& f : t.fields()) {
      append_csv_cell(f.name, buf);
      buf += ',';
    }
    buf += "*\n";
  }
  // One pass in record order: the records are read in large blocks.
  t.set_read_ahead(true);
  const uint32_t count = t.record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    t.go(r);
    if (t.at_phantom()) break;
    if (sdf)
      append_sdf_record(t, buf);
    else
      append_csv_record(t, buf, scratch);
    if (buf.size() >= kFlushAt) {
      out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
      buf.clear();
    }
  }
  t.set_read_ahead(false);
  if (sdf) buf += '\x1a';
  out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
}

}  // namespace kova::tools
