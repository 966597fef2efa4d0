// Decodes arbitrary bytes as a variable save file: it must either refuse them with an
// open error or yield entries that encode back to the very same bytes. Each input is
// tried as it is and once more sealed with a correct checksum, so that the fuzzer also
// reaches the checks behind the checksum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/value/error.h"
#include "services/vars/savefile.h"

namespace {

uint32_t crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

void check(std::string_view bytes) {
  try {
    auto entries = kova::savefile::decode(bytes, "FUZZ.CFG");
    if (kova::savefile::encode(entries) != bytes) std::abort();
  } catch (const kova::RuntimeError& e) {
    if (e.kind() != kova::ErrorKind::OpenError || e.subject() != "FUZZ.CFG") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  // Seal everything but a trailing checksum anew.
  if (size >= 4) {
    std::string sealed(bytes.substr(0, size - 4));
    uint32_t c = crc32(sealed);
    for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<char>((c >> (8 * i)) & 0xFF));
    check(sealed);
  }
  return 0;
}
