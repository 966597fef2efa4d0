// Colour strings: letters, intensity and blinking in either order, empty pairs, and
// the normal form SETCOLOR returns.
#include "services/screen/color.h"

#include <gtest/gtest.h>

#include "services/screen/screen.h"

namespace kova {
namespace {

TEST(ColorPair, ParsesLettersModifiersAndNumbers) {
  struct Case {
    const char* pair;
    int attr;
  };
  const Case cases[] = {
      {"W+/N", 0x0F},      {"N/W", 0x70},   {"+W/N", 0x0F},  {"W/B", 0x17},   {"BG/N", 0x03},  {"GB/N", 0x03},
      {"R/N", 0x04},       {"RB/N", 0x05},  {"BR/N", 0x05},  {"GR+/B", 0x1E}, {"RG+/B", 0x1E}, {"W*/R", 0xC7},
      {"*W/R", 0xC7},      {"W+*/N", 0x8F}, {"*+W/N", 0x8F}, {"W/R*", 0xC7},  {"N/W+", 0xF0},  {"w+/b", 0x1F},
      {" W + / B ", 0x1F}, {"W", 0x07},     {"/B", 0x10},    {"15/1", 0x1F},  {"I", 0x70},     {"U/N", 0x01},
      {"X/B", 0x11},       {"W/N?", 0x07},
  };
  // 0x42 is the fallback for a blank pair. A pair with one half missing takes 0 for that half, not
  // the fallback's bits: W gives 0x07 and /B gives 0x10.
  for (const auto& c : cases) EXPECT_EQ(parse_color_pair(c.pair, 0x42), c.attr) << c.pair;
  EXPECT_EQ(parse_color_pair("", 0x42), 0x42);
  EXPECT_EQ(parse_color_pair("  ", 0x42), 0x42);
}

TEST(ColorString, EmptyAndMissingPairsKeepThePreviousOnes) {
  ColorSet prev;
  prev.attr = {0x01, 0x02, 0x03, 0x04, 0x05};
  ColorSet set = parse_colors("W+/N,N/W,N/W,,N/W", prev);
  // The fourth pair is empty, so its slot keeps 0x04 from prev.
  EXPECT_EQ(set.attr, (std::array<uint8_t, 5>{0x0F, 0x70, 0x70, 0x04, 0x70}));
  set = parse_colors(",GR+/B", prev);
  EXPECT_EQ(set.attr, (std::array<uint8_t, 5>{0x01, 0x1E, 0x03, 0x04, 0x05}));
  set = parse_colors("R/N,B/N,G/N,W/N,N/N,W+/R,W+/G", prev);  // past the fifth: ignored
  // N/N, the fifth pair, gives 0x00; had W+/R spilled into the last slot it would hold 0x4F.
  EXPECT_EQ(set.attr[4], 0x00);
  EXPECT_EQ(parse_colors("", prev), prev);
}

TEST(ColorString, NormalFormParsesBackToTheSameAttributes) {
  for (int a = 0; a < 256; ++a) {
    std::string text = color_pair_text(static_cast<uint8_t>(a));
    ASSERT_EQ(parse_color_pair(text, 0), a) << text;
  }
  EXPECT_EQ(color_pair_text(0x1E), "GR+/B");
  EXPECT_EQ(color_pair_text(0x8F), "W+*/N");
  EXPECT_EQ(color_text(ColorSet{}), "W/N,N/W,N/N,N/N,N/W");
}

TEST(ColorString, SetcolorReturnsThePreviousColoursSoTheyCanBeRestored) {
  Screen s;
  std::string first = s.setcolor("W+/N,N/W,N/W,,N/W");
  EXPECT_EQ(first, "W/N,N/W,N/N,N/N,N/W");
  std::string saved = s.setcolor(",R/B");
  // The returned text is the state before this call. Its fourth pair reads N/N because the earlier
  // string left that slot empty and the default stayed.
  EXPECT_EQ(saved, "W+/N,N/W,N/W,N/N,N/W");
  EXPECT_EQ(s.attr(ColorSlot::Enhanced), 0x14);
  EXPECT_EQ(s.attr(ColorSlot::Standard), 0x0F);
  s.setcolor(saved);
  EXPECT_EQ(s.setcolor(), "W+/N,N/W,N/W,N/N,N/W");
  s.set_default_colors();
  EXPECT_EQ(s.setcolor(), "W/N,N/W,N/N,N/N,N/W");
}

}  // namespace
}  // namespace kova
