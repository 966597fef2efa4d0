// The text vocabulary every layer shares: ASCII upper and lower case, blanks trimmed
// from either end, and names compared without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace kova::text {

// Only the ASCII letters change case: the code page's other letters stay as stored,
// as the tables, the index keys and the DOS names expect.
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upper(std::string_view s);
std::string lower(std::string_view s);

// The characters the trims remove, by default the blank alone.
inline constexpr std::string_view kBlank = " ";

// Views of `s` without the leading, the trailing, or both kinds of `blanks`.
std::string_view ltrim(std::string_view s, std::string_view blanks = kBlank);
std::string_view rtrim(std::string_view s, std::string_view blanks = kBlank);
std::string_view trim(std::string_view s, std::string_view blanks = kBlank);

// ALLTRIM and UPPER(ALLTRIM()) as owned copies.
std::string alltrim(std::string_view s);
std::string upper_alltrim(std::string_view s);

// Names (fields, aliases, variables, files) are the same whatever their case.
bool iequal(std::string_view a, std::string_view b);

}  // namespace kova::text
