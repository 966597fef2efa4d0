// Scan codes of the letter keys, in the rows of a PC keyboard.
#include "services/keys/key_codes.h"

#include <string_view>

namespace kova::key {

int letter_scan_code(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  constexpr std::string_view top = "QWERTYUIOP", middle = "ASDFGHJKL", bottom = "ZXCVBNM";
  if (auto p = top.find(letter); p != std::string_view::npos) return 0x10 + static_cast<int>(p);
  if (auto p = middle.find(letter); p != std::string_view::npos) return 0x1E + static_cast<int>(p);
  if (auto p = bottom.find(letter); p != std::string_view::npos) return 0x2C + static_cast<int>(p);
  return 0;
}

std::optional<int> alt_letter(char letter) {
  int scan = letter_scan_code(letter);
  if (scan == 0) return std::nullopt;
  return 256 + scan;
}

}  // namespace kova::key
