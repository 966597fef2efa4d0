// Case and blank handling for names and stored texts.
#include "services/value/text.h"

namespace kova::text {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// The blank alone is the common set, and the trims sit on the paths that write every
// field of a table: it is tested directly instead of searched for per character.
std::string_view ltrim(std::string_view s, std::string_view blanks) {
  if (blanks.size() == 1) {
    while (!s.empty() && s.front() == blanks[0]) s.remove_prefix(1);
    return s;
  }
  const size_t first = s.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

std::string_view rtrim(std::string_view s, std::string_view blanks) {
  if (blanks.size() == 1) {
    while (!s.empty() && s.back() == blanks[0]) s.remove_suffix(1);
    return s;
  }
  const size_t last = s.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

std::string_view trim(std::string_view s, std::string_view blanks) { return ltrim(rtrim(s, blanks), blanks); }

std::string alltrim(std::string_view s) { return std::string(trim(s)); }

std::string upper_alltrim(std::string_view s) { return upper(trim(s)); }

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

}  // namespace kova::text
