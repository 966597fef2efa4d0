// Matching of DOS file masks.
#include "services/files/dos_mask.h"

#include "services/value/text.h"

namespace kova::files {
namespace {

// Iterative glob with one backtrack point: linear in practice, never exponential.
bool glob(std::string_view mask, std::string_view name) {
  // `star` is the index of the latest '*' in the mask, npos until one is met, and `resume` is the
  // name index where the text after that star was last tried.
  size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || text::upper(mask[m]) == text::upper(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // The latest star swallows one more character and the rest of the mask is tried again. "*AB"
      // against "AAB" fails at the second A, restarts with `n` = 1 and then matches.
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

std::string dos_upper(std::string_view name) { return text::upper(name); }

bool dos_iequal(std::string_view a, std::string_view b) { return text::iequal(a, b); }

bool has_wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool dos_mask_match(std::string_view mask, std::string_view name) {
  // Needed because glob alone would demand a dot in the name.
  if (mask == "*.*") return true;
  if (glob(mask, name)) return true;
  // "NAME.*": the extension may be missing altogether.
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return glob(mask.substr(0, mask.size() - 2), name);
  return false;
}

}  // namespace kova::files
