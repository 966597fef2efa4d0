// Field values in a record buffer: reading the stored bytes as values tolerantly and
// writing values in the exact stored form (C padded, N as STR, D as YYYYMMDD, L T/F).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/table/dbf_format.h"
#include "services/value/value.h"

namespace kova::table {

// The value of a C, N, D or L field from its stored bytes (`bytes` holds f.len bytes).
// A memo field gives its stored text (the block number); the table reads the memo.
Value decode_field(const FieldDesc& f, const char* bytes);

// The stored bytes of a value for a C, N, D or L field. A value of the wrong type is a
// type mismatch; a number too wide for the field is "field numeric overflow".
std::string encode_field(const FieldDesc& f, const Value& v);
// The same, written over the f.len bytes at `out` (left as they were on an error).
void encode_field_into(const FieldDesc& f, const Value& v, char* out);

// The first memo block named by a memo field; 0 for none (blanks, zero or junk).
uint32_t memo_block(std::string_view bytes);
// The stored form of a memo block number: right-aligned in 10 bytes, blanks for 0.
std::string memo_field_text(uint32_t block);

// A numeric field of asterisks only: what GDAL and shapelib write for a NULL number.
// It reads as the empty number, and is no damage.
bool null_number(std::string_view raw);

// Why a stored field is not in a form this engine writes or reads without guessing
// (empty when it is fine). Blank fields are always fine.
std::string field_fault(const FieldDesc& f, const char* bytes);

}  // namespace kova::table
