// Code page 437 at the edge of the program: the one 256-entry glyph table the
// terminal backend draws with, and the mapping of typed Unicode back to bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kova::cp437 {

const std::array<char32_t, 256>& glyphs();
// The glyph a byte shows as: 1 is U+263A, 196 is U+2500, 0 a blank.
char32_t to_unicode(uint8_t byte);
// The byte whose glyph is cp; nullopt when code page 437 has none.
std::optional<uint8_t> from_unicode(char32_t cp);

void append_utf8(std::string& out, char32_t cp);
// Every byte as its glyph in UTF-8 (for tests and host text).
std::string to_utf8(std::string_view bytes);
// UTF-8 text to bytes: ASCII as it is, other characters by their glyph; characters
// without one and malformed bytes are left out.
std::string from_utf8(std::string_view text);

}  // namespace kova::cp437
