// Index keys as fixed-length byte strings whose byte order is the order of the values:
// the key types of an index file and the encoding of a value into its key bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova::table {

enum class NtxKeyType : char { Char = 'C', Num = 'N', Date = 'D', Logic = 'L' };

// The longest key an index holds (a page must keep at least four of them).
inline constexpr int kNtxMaxKeyLength = 256;

struct NtxKeySpec {
  NtxKeyType type = NtxKeyType::Char;
  int length = 0;    // bytes of every key
  int decimals = 0;  // numeric keys: keys and sought values are rounded to these
};

// The key spec for the values of a key expression, taken from one sample value (the
// first record's): character keys are as wide as the text, numbers take 8 bytes, dates
// 8 (DTOS), logicals 1. Memo, array and NIL values raise a type mismatch.
NtxKeySpec key_spec_for(const Value& sample);

// The key bytes of a value: text blank-padded or cut to the key length; numbers as the
// order-preserving form of the double rounded to the key's decimals (negatives first);
// dates as DTOS (the empty date is 8 blanks and sorts first); logicals "T" or "F".
// A value of another type than the key's raises a type mismatch.
std::string encode_key(const Value& v, const NtxKeySpec& spec);
// The key bytes of a number for a numeric key: encode_key of that number.
std::string encode_number_key(double d, const NtxKeySpec& spec);

// The bytes to seek for a value: a character value keeps its own length (a shorter
// text finds the first key that starts with it); other types encode as encode_key.
std::string encode_seek(const Value& v, const NtxKeySpec& spec);

// The value a key stands for (for listings and checks): text, number, date or logical.
Value decode_key(std::string_view key, const NtxKeySpec& spec);

}  // namespace kova::table
