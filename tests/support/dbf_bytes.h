// Table bytes laid out by hand, as other writers would put them on the disk: little-
// endian numbers and 32-byte field descriptors.
#pragma once

#include <cstdint>
#include <string>

namespace kova::test {

// `v` in its `n` low bytes, least significant first.
inline std::string le(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string le16(unsigned v) { return le(v, 2); }
inline std::string le32(uint32_t v) { return le(v, 4); }

// A 32-byte field descriptor.
inline std::string descriptor(const std::string& name, char type, int len, int dec) {
  std::string d(32, '\0');
  d.replace(0, name.size(), name);
  d[11] = type;
  d[16] = static_cast<char>(len);
  d[17] = static_cast<char>(dec);
  return d;
}

}  // namespace kova::test
