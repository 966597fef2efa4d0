// DOS file masks ("*.DBF", "LOG??.NTX", "*.*") and the case rules of DOS names: names
// compare without regard to case and are shown and created in upper case.
#pragma once

#include <string>
#include <string_view>

namespace kova::files {

// ASCII letters only: code page 437 bytes above 127 are left as they are.
std::string dos_upper(std::string_view name);
bool dos_iequal(std::string_view a, std::string_view b);
bool has_wildcards(std::string_view name);

// '*' matches any run, '?' one character, without regard to case. As in DOS, "*.*"
// matches every name and "NAME.*" also matches a NAME without an extension.
bool dos_mask_match(std::string_view mask, std::string_view name);

}  // namespace kova::files
