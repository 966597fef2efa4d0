// Colour strings ("W+/N,N/W,N/W,,N/W") and the PC text attributes they stand for:
// foreground in bits 0-3 (bit 3 bright), background in bits 4-6, bit 7 blinking.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kova {

enum class ColorSlot { Standard = 0, Enhanced, Border, Background, Unselected };
inline constexpr int kColorSlots = 5;

inline constexpr uint8_t kBlinkBit = 0x80;
inline constexpr uint8_t kBrightBit = 0x08;

struct ColorSet {
  // "W/N,N/W,N/N,N/N,N/W", what a program starts with.
  std::array<uint8_t, kColorSlots> attr{0x07, 0x70, 0x00, 0x00, 0x70};
  uint8_t operator[](ColorSlot s) const { return attr[static_cast<size_t>(s)]; }
  bool operator==(const ColorSet&) const = default;
};

// One pair, "fore/back": letters N B G BG R RB GR W in any order and case, or a colour
// number 0-15; U (underline: blue on a colour screen), I (inverse: N/W) and X (blank:
// the foreground takes the background's colour); `+` bright and `*` blinking on either
// side, before or after the letters (a `+` on the background sets the blink bit, as a
// PC shows it). Missing parts are black; unknown characters are ignored. An empty
// (or all-blank) pair gives `previous`.
uint8_t parse_color_pair(std::string_view pair, uint8_t previous);

// A whole colour string applied over `previous`: pairs in slot order, empty pairs and
// missing ones keep the previous attribute, pairs past the fifth are ignored.
ColorSet parse_colors(std::string_view spec, const ColorSet& previous);

// The normal form of an attribute, "W+/N", "GR+*/B": parsing it gives it back.
std::string color_pair_text(uint8_t attr);
// The normal form of a set, five pairs joined by commas.
std::string color_text(const ColorSet& set);

}  // namespace kova
