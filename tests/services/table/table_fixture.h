// Shared pieces of the table tests: a temporary directory with the real I/O seam, a
// fixed clock, small structures and byte helpers for hand-made table files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/table.h"
#include "support/dbf_bytes.h"
#include "support/temp_dir.h"

namespace kova::test {

struct TableEnv {
  TempDir dir;
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  VirtualClock clock{LocalTime{2024, 3, 15, 10, 0, 0, 0}};

  std::unique_ptr<table::Table> open(const std::string& name, table::OpenMode mode = table::OpenMode::Shared) {
    std::unique_ptr<table::Table> t;
    table::OpenOptions o;
    o.mode = mode;
    if (table::Table::open(*io, clock, dir.file(name), o, t) != table::OpenStatus::Ok) return nullptr;
    return t;
  }
  table::OpenStatus try_open(const std::string& name, table::OpenMode mode, std::unique_ptr<table::Table>& t) {
    table::OpenOptions o;
    o.mode = mode;
    return table::Table::open(*io, clock, dir.file(name), o, t);
  }
  void create(const std::string& name, const std::vector<FieldSpec>& fields) {
    table::Table::create(*io, clock, dir.file(name), fields);
  }
};

// The example table of the format notes: NAME C 5, QTY N 5,1, SHIPPED D 8, OK L 1, NOTE M 10.
inline std::vector<FieldSpec> example_fields() {
  return {{"NAME", 'C', 5, 0}, {"QTY", 'N', 5, 1}, {"SHIPPED", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
}

using kova::test::descriptor;
using kova::test::le16;
using kova::test::le32;

// A table header with the given fields; `extra` bytes follow the terminator inside H.
inline std::string header_bytes(uint8_t version, uint32_t count, const std::vector<std::string>& descs, int record_len,
                                int extra = 0) {
  unsigned h = static_cast<unsigned>(32 + 32 * descs.size() + 1 + extra);
  std::string out;
  out += static_cast<char>(version);
  out += std::string{124, 3, 15};
  out += le32(count) + le16(h) + le16(static_cast<unsigned>(record_len)) + std::string(20, '\0');
  for (const auto& d : descs) out += d;
  out += '\x0d';
  out += std::string(static_cast<size_t>(extra), '\0');
  return out;
}

}  // namespace kova::test
