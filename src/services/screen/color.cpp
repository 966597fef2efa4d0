// Parsing and writing colour strings.
#include "services/screen/color.h"

#include <cctype>

namespace kova {

namespace {

// Converts between colour strings and PC attribute bytes. A pair is split at its slash, both
// halves are read by parse_half, and the flags found are then merged into one byte; a whole string
// is handled slot by slot over the previous set. Writing goes the other way, and this table
// supplies the letters, indexed by the three colour bits: blue 1, green 2, red 4.
constexpr const char* kColorNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

struct Half {
  int color = 0;
  bool bright = false, blink = false, underline = false, inverse = false, blank = false;
};

Half parse_half(std::string_view s) {
  Half h;
  int number = -1;
  for (char raw : s) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
    switch (c) {
      case 'B': h.color |= 1; break;
      case 'G': h.color |= 2; break;
      case 'R': h.color |= 4; break;
      case 'W': h.color |= 7; break;
      case 'N': break;
      case '+': h.bright = true; break;
      case '*': h.blink = true; break;
      case 'U': h.underline = true; break;
      case 'I': h.inverse = true; break;
      case 'X': h.blank = true; break;
      default:
        if (c >= '0' && c <= '9') number = (number < 0 ? 0 : number * 10) + (c - '0');
        // Capped after each digit, so a long run of digits cannot overflow.
        if (number > 15) number = 15;
        break;
    }
  }
  // The number 12 gives colour 4 (red) plus bright; -1 means no digit was seen.
  if (number >= 0) {
    h.color |= number & 7;
    if (number & 8) h.bright = true;
  }
  return h;
}

bool blank_text(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t') return false;
  return true;
}

}  // namespace

uint8_t parse_color_pair(std::string_view pair, uint8_t previous) {
  if (blank_text(pair)) return previous;
  auto slash = pair.find('/');
  Half fore = parse_half(pair.substr(0, slash));
  Half back = slash == std::string_view::npos ? Half{} : parse_half(pair.substr(slash + 1));
  // The order decides which flag wins: underline replaces the foreground that inverse set, and
  // blank comes last so that it copies the final background. "XI" gives 7 on 7.
  if (fore.inverse || back.inverse) {
    fore.color = 0;
    back.color = 7;
  }
  if (fore.underline) fore.color = 1;
  if (fore.blank || back.blank) fore.color = back.color;
  int attr = (fore.color & 7) | ((back.color & 7) << 4);
  if (fore.bright) attr |= kBrightBit;
  if (fore.blink || back.blink || back.bright) attr |= kBlinkBit;
  return static_cast<uint8_t>(attr);
}

ColorSet parse_colors(std::string_view spec, const ColorSet& previous) {
  ColorSet out = previous;
  size_t slot = 0;
  size_t start = 0;
  while (slot < out.attr.size()) {
    size_t comma = spec.find(',', start);
    std::string_view pair = spec.substr(start, comma == std::string_view::npos ? spec.npos : comma - start);
    out.attr[slot] = parse_color_pair(pair, previous.attr[slot]);
    ++slot;
    if (comma == std::string_view::npos) break;
    // After a trailing comma start equals the length, which substr accepts, yielding an empty pair
    // that keeps its slot.
    start = comma + 1;
  }
  return out;
}

std::string color_pair_text(uint8_t attr) {
  std::string s = kColorNames[attr & 7];
  if (attr & kBrightBit) s += '+';
  if (attr & kBlinkBit) s += '*';
  s += '/';
  s += kColorNames[(attr >> 4) & 7];
  return s;
}

std::string color_text(const ColorSet& set) {
  std::string s;
  for (size_t i = 0; i < set.attr.size(); ++i) {
    if (i) s += ',';
    s += color_pair_text(set.attr[i]);
  }
  return s;
}

}  // namespace kova
