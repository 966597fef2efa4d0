// The dBASE III table file layout: header, field descriptors and terminator, parsed
// tolerantly from what other programs write and written back byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/value/field_def.h"

namespace kova::table {

inline constexpr uint8_t kVersionPlain = 0x03;  // no memo file
inline constexpr uint8_t kVersionMemo = 0x83;   // with a .DBT memo file
inline constexpr uint8_t kDescriptorEnd = 0x0D;
inline constexpr uint8_t kEndOfFile = 0x1A;
inline constexpr uint8_t kLiveFlag = 0x20;
inline constexpr uint8_t kDeletedFlag = 0x2A;
inline constexpr size_t kFileHeaderSize = 32;
inline constexpr size_t kDescriptorSize = 32;

// A field as the table holds it; `offset` is its first byte in the record buffer
// (byte 0 of a record is the deleted flag).
struct FieldDesc {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C N D L M
  int len = 0;
  int dec = 0;
  int offset = 0;
};

struct DbfHeader {
  uint8_t version = kVersionPlain;
  int year = 0, month = 0, day = 0;  // last update, full year
  uint32_t count = 0;                // records the header claims, deleted ones included
  uint32_t header_len = 0;           // H
  uint32_t record_len = 0;           // R
  std::vector<FieldDesc> fields;

  bool has_memo() const;
  // First byte of record `recno` (1-based).
  uint64_t record_offset(uint32_t recno) const { return header_len + static_cast<uint64_t>(recno - 1) * record_len; }
};

// Reads the count, H and R from the first 32 bytes (at least 12 needed).
uint32_t header_count(const uint8_t* first32);

// Parses a header from the first bytes of a file (as many as the file has, up to H).
// A layout no reader could use raises an open error "not a table" naming `path`;
// oddities that can be read past are added to `notes` in plain words.
DbfHeader parse_header(std::string_view bytes, uint64_t file_size, const std::string& path,
                       std::vector<std::string>* notes);

// Checks a structure for creation (names, types, widths, duplicates) and lays it out:
// H = 32 + 32n + 1, version 0x83 when a memo field is present. Bad input raises an
// open error naming `path` with the reason.
DbfHeader layout_header(const std::vector<FieldSpec>& specs, const std::string& path);

// The H bytes of the header exactly as written: upper-case names, zeros in every
// reserved byte, year - 1900, the 0x0D terminator.
std::string build_header(const DbfHeader& h);

// The header written over a table file that a pack or zap has replaced, so that a
// station which opened the old file just before the rename opens the new one; and
// the test for it (a version byte of 0 and the mark at byte 12).
std::string moved_file_header();
bool is_moved_file_header(std::string_view head);

// The count and update date, bytes 1 to 7, as rewritten after an append.
std::string build_count_bytes(const DbfHeader& h);

}  // namespace kova::table
