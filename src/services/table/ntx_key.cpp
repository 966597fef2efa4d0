// Encoding of key values into index key bytes.
#include "services/table/ntx_key.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/number.h"

namespace kova::table {
namespace {

// Turns values into key bytes whose bytewise order is the value order, and turns such bytes back
// into values. The spec comes first, derived by key_spec_for from one sample; the same spec must
// then go to the encoders and to decode_key, because the key bytes record neither their type nor
// their decimals. Encoding checks the value's type before reading it. Numbers from both entry
// points pass through number_bytes, so one double gives the same key either way.
[[noreturn]] void mismatch(const Value& v) { throw RuntimeError(ErrorKind::TypeMismatch, "INDEX ON _1", {v}); }

void require_type(const Value& v, const NtxKeySpec& spec) {
  bool ok = false;
  switch (spec.type) {
    case NtxKeyType::Char: ok = v.is_char(); break;
    case NtxKeyType::Num: ok = v.is_num(); break;
    case NtxKeyType::Date: ok = v.is_date(); break;
    case NtxKeyType::Logic: ok = v.is_logic(); break;
  }
  if (!ok) mismatch(v);
}

// Big-endian bytes of the double with the sign bit flipped for positives and every bit
// flipped for negatives: unsigned byte order is then numeric order.
std::string number_bytes(double d, int decimals) {
  // Rounding comes before the bits are taken, so with 2 decimals 0.1 + 0.2 and 0.3 give one key.
  // Infinities skip it, and with 0 decimals the double is kept as it is.
  if (decimals > 0 && std::isfinite(d)) d = number::round_half_away(d, decimals);
  if (d == 0) d = 0;  // -0 and +0 are one key
  // NaNs can differ in their payload bits; one fixed pattern gives them a single key.
  if (std::isnan(d)) d = std::numeric_limits<double>::quiet_NaN();
  uint64_t bits = std::bit_cast<uint64_t>(d);
  // 1.0 has the bits 3FF0... and becomes BFF0...; -1.0 has BFF0... and becomes 400F..., so it
  // sorts below. Zero becomes 8000..., between the two.
  bits = (bits & (uint64_t{1} << 63)) ? ~bits : bits ^ (uint64_t{1} << 63);
  std::string out(8, '\0');
  for (int i = 7; i >= 0; --i) {
    out[static_cast<size_t>(i)] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  return out;
}

double bytes_number(std::string_view key) {
  uint64_t bits = 0;
  for (size_t i = 0; i < 8 && i < key.size(); ++i) bits = (bits << 8) | static_cast<uint8_t>(key[i]);
  // The top bit is tested the other way round from number_bytes: set here means the number was not
  // negative.
  bits = (bits & (uint64_t{1} << 63)) ? bits ^ (uint64_t{1} << 63) : ~bits;
  return std::bit_cast<double>(bits);
}

}  // namespace

NtxKeySpec key_spec_for(const Value& sample) {
  NtxKeySpec spec;
  switch (sample.type()) {
    case Type::Char:
      spec.type = NtxKeyType::Char;
      // An empty sample text gives a key length of 0.
      spec.length = static_cast<int>(std::min<size_t>(sample.text().size(), kNtxMaxKeyLength));
      break;
    case Type::Num:
      spec.type = NtxKeyType::Num;
      spec.length = 8;
      spec.decimals = std::clamp(sample.decimals(), 0, 15);
      break;
    case Type::Date:
      spec.type = NtxKeyType::Date;
      spec.length = 8;
      break;
    case Type::Logic:
      spec.type = NtxKeyType::Logic;
      spec.length = 1;
      break;
    default: mismatch(sample);
  }
  return spec;
}

std::string encode_key(const Value& v, const NtxKeySpec& spec) {
  require_type(v, spec);
  const size_t len = static_cast<size_t>(std::max(spec.length, 0));
  switch (spec.type) {
    case NtxKeyType::Char: {
      // With length 4, "ABCDEF" becomes "ABCD" and "AB" becomes "AB" plus two blanks.
      std::string out = v.text().substr(0, len);
      out.resize(len, ' ');
      return out;
    }
    case NtxKeyType::Num: return number_bytes(v.number(), spec.decimals);
    case NtxKeyType::Date: return date::dtos(v.day());
    case NtxKeyType::Logic: return v.truth() ? "T" : "F";
  }
  return {};
}

std::string encode_number_key(double d, const NtxKeySpec& spec) { return number_bytes(d, spec.decimals); }

std::string encode_seek(const Value& v, const NtxKeySpec& spec) {
  if (spec.type == NtxKeyType::Char) {
    require_type(v, spec);
    // Neither padded nor cut: padding "AB" to the key length would make it sort after keys that
    // continue with a byte below the blank.
    return v.text();
  }
  return encode_key(v, spec);
}

Value decode_key(std::string_view key, const NtxKeySpec& spec) {
  switch (spec.type) {
    case NtxKeyType::Char: return Value::chr(std::string(key));
    case NtxKeyType::Num: return Value::num(bytes_number(key), spec.decimals);
    case NtxKeyType::Date: return Value::date(date::from_dtos(key));
    case NtxKeyType::Logic: return Value::logic(!key.empty() && key[0] == 'T');
  }
  return {};
}

}  // namespace kova::table
