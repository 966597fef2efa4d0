// Helpers for the index tests: a real file system seam in a temporary directory and
// short ways to build an index and read all of it back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/files/posix_io.h"
#include "services/table/internal/ntx_format.h"
#include "services/table/ntx.h"
#include "support/temp_dir.h"

namespace kova::table::test {

using Entry = std::pair<std::string, uint32_t>;

struct NtxFixture {
  kova::test::TempDir dir;
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  std::string path = dir.file("TEST.NTX");

  // Builds a character index of `len` bytes from the entries.
  std::unique_ptr<NtxFile> build(const std::vector<Entry>& entries, int len, bool unique = false,
                                 uint32_t page_size = 4096, NtxOptions opts = {}) {
    NtxBuildSpec spec;
    spec.key = {NtxKeyType::Char, len, 0};
    spec.unique = unique;
    spec.key_text = "NAME";
    spec.page_size = page_size;
    NtxEntries input(len);
    for (const auto& [k, r] : entries) input.add(k, r);
    return NtxFile::build(*io, path, spec, input, opts);
  }
};

// Every entry in key order, by stepping forward from the first.
inline std::vector<Entry> scan(NtxFile& file) {
  std::vector<Entry> out;
  NtxCursor c(file);
  for (bool ok = c.first(); ok; ok = c.next()) out.emplace_back(c.key(), c.recno());
  return out;
}

// Every entry in reverse key order, by stepping back from the last.
inline std::vector<Entry> scan_back(NtxFile& file) {
  std::vector<Entry> out;
  NtxCursor c(file);
  for (bool ok = c.last(); ok; ok = c.prev()) out.emplace_back(c.key(), c.recno());
  return out;
}

// A key of `len` bytes: a fixed pattern of letters chosen by n.
inline std::string key_of(uint32_t n, int len) {
  std::string k(static_cast<size_t>(len), ' ');
  for (int i = len - 1; i >= 0 && n; --i, n /= 26) k[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
  return k;
}

// The header as the file holds it now.
inline ntx::Header header_of(const std::string& path) {
  std::string bytes = kova::test::TempDir::read(path);
  std::string why;
  auto h = ntx::decode_header(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), why);
  return h ? *h : ntx::Header{};
}

}  // namespace kova::table::test
