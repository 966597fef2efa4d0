// Reading and writing the stored form of field values.
#include "services/table/dbf_field.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/number.h"

namespace kova::table {
namespace {

// Marked noreturn because encode_field_into goes on after its type checks as if the value fits.
[[noreturn]] void mismatch(const FieldDesc& f, const Value& v) {
  throw RuntimeError(ErrorKind::TypeMismatch, "REPLACE " + f.name + " WITH _1", {v}).as_statement();
}

// Eight bytes at a time: text fields are short, and a call of memchr for each costs
// more than the search.
bool has_nul(std::string_view s) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    // Taking 1 from a zero byte sets its high bit, and ~w rules out bytes that already had it set:
    // 0x00 gives 0xFF & 0xFF & 0x80 = 0x80, 0x41 gives 0x40 & 0xBE & 0x80 = 0. A borrow can also
    // mark the byte above a zero, but then the answer is yes anyway.
    if (((w - kOnes) & ~w & kHighs) != 0) return true;
  }
  for (; i < s.size(); ++i)
    if (s[i] == '\0') return true;
  return false;
}

bool all_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\0'; });
}

}  // namespace

Value decode_field(const FieldDesc& f, const char* bytes) {
  std::string_view raw(bytes, static_cast<size_t>(f.len));
  switch (f.type) {
    case 'N': return Value::num(number::parse_field(raw), f.len, f.dec);
    case 'D': return Value::date(raw.size() == 8 ? date::from_dtos(raw) : kEmptyDate);
    case 'L': {
      char c = raw.empty() ? ' ' : raw[0];
      return Value::logic(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    // Memo fields come here too: the result is the stored block number as text, not the memo's own
    // text.
    default: {
      // Some programs pad with NULs; they read as blanks.
      std::string s(raw);
      if (has_nul(raw)) std::replace(s.begin(), s.end(), '\0', ' ');
      return Value::chr(std::move(s));
    }
  }
}

// Fills all f.len bytes of out, whatever they held. The type and range checks come before the
// first write, so a throw leaves the old bytes as they were.
void encode_field_into(const FieldDesc& f, const Value& v, char* out) {
  const size_t width = static_cast<size_t>(f.len);
  switch (f.type) {
    case 'C': {
      if (!v.is_text()) mismatch(f, v);
      const std::string& s = v.text();
      const size_t n = std::min(width, s.size());
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', width - n);
      return;
    }
    case 'N': {
      if (!v.is_num()) mismatch(f, v);
      std::string s = number::str(v.number(), f.len, f.dec);
      if (s.size() != width || s.find('*') != std::string::npos)
        throw RuntimeError(ErrorKind::FieldNumericOverflow, "REPLACE " + f.name + " WITH _1", {v});
      std::memcpy(out, s.data(), width);
      return;
    }
    case 'D': {
      if (!v.is_date()) mismatch(f, v);
      std::string s = date::dtos(v.day());
      s.resize(width, ' ');
      std::memcpy(out, s.data(), width);
      return;
    }
    case 'L': {
      if (!v.is_logic()) mismatch(f, v);
      std::memset(out, ' ', width);
      if (width > 0) out[0] = v.truth() ? 'T' : 'F';
      return;
    }
    // Memo fields are refused as well; their bytes come from memo_field_text.
    default: mismatch(f, v);
  }
}

std::string encode_field(const FieldDesc& f, const Value& v) {
  std::string s(static_cast<size_t>(f.len), ' ');
  encode_field_into(f, v, s.data());
  return s;
}

uint32_t memo_block(std::string_view bytes) {
  uint64_t n = 0;
  bool digits = false;
  for (char c : bytes) {
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') break;
    digits = true;
    n = n * 10 + static_cast<uint64_t>(c - '0');
    // Checked at each digit, so n cannot wrap in 64 bits: ten nines pass 4294967295 and give 0,
    // the same as a blank field or one with no digits.
    if (n > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(n);
}

std::string memo_field_text(uint32_t block) {
  if (block == 0) return std::string(10, ' ');
  std::string s = std::to_string(block);
  // Right-aligned in ten bytes: 345 gets seven blanks before it, and the largest block,
  // 4294967295, fills the width.
  return std::string(10 - std::min<size_t>(10, s.size()), ' ') + s;
}

bool null_number(std::string_view raw) {
  return !raw.empty() && std::all_of(raw.begin(), raw.end(), [](char c) { return c == '*'; });
}

std::string field_fault(const FieldDesc& f, const char* bytes) {
  std::string_view raw(bytes, static_cast<size_t>(f.len));
  // Blank passes for any type. A field of no width counts as blank too, so raw[0] below exists.
  if (all_blank(raw)) return {};
  switch (f.type) {
    case 'N': {
      if (null_number(raw)) return {};
      size_t i = 0;
      while (i < raw.size() && raw[i] == ' ') ++i;
      if (i < raw.size() && (raw[i] == '-' || raw[i] == '+')) ++i;
      bool digit = false, point = false;
      for (; i < raw.size(); ++i) {
        char c = raw[i];
        if (c >= '0' && c <= '9')
          digit = true;
        else if (c == '.' && !point)
          point = true;
        else
          break;
      }
      while (i < raw.size() && raw[i] == ' ') ++i;
      // The scan must have used up the field: 1.2.3 stops at the second point and a lone minus has
      // no digit, so both are faults; blanks around -1.5 are accepted.
      if (!digit || i != raw.size()) return "is not a number";
      return {};
    }
    case 'D':
      if (raw == "00000000") return {};
      if (raw.size() != 8 || date::from_dtos(raw) == kEmptyDate) return "is not a date";
      return {};
    case 'L':
      // Only the first byte is looked at; F, N and ? are accepted forms that decode_field reads as
      // false.
      if (std::string_view("TtYyFfNn?").find(raw[0]) == std::string_view::npos) return "is not a logical";
      return {};
    case 'M': {
      size_t i = 0;
      while (i < raw.size() && raw[i] == ' ') ++i;
      // After the leading blanks the digits must run to the end of the field.
      for (; i < raw.size(); ++i)
        if (raw[i] < '0' || raw[i] > '9') return "is not a memo block number";
      return {};
    }
    default: return {};
  }
}

}  // namespace kova::table
