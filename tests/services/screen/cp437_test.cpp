// The code page 437 table against its reference, both ways.
#include "services/screen/cp437.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kova {
namespace {

TEST(Cp437, EveryByteHasTheGlyphOfTheReferenceTable) {
  // The path is joined from adjacent string literals, so the macro must expand to a quoted string.
  std::ifstream tsv(KOVA_SCREEN_TEST_DATA "/cp437.tsv");
  ASSERT_TRUE(tsv) << "missing data/cp437.tsv";
  std::string line;
  std::getline(tsv, line);  // header
  int rows = 0;
  while (std::getline(tsv, line)) {
    std::istringstream fields(line);
    std::string dec, hex, unicode;
    fields >> dec >> hex >> unicode;
    int byte = std::stoi(dec);
    // The two characters in front of the hex digits are skipped before the conversion.
    char32_t cp = static_cast<char32_t>(std::stoul(unicode.substr(2), nullptr, 16));
    EXPECT_EQ(cp437::to_unicode(static_cast<uint8_t>(byte)), cp) << byte;
    ++rows;
  }
  // Without this count a truncated table would pass, since the loop checks just the rows it finds.
  EXPECT_EQ(rows, 256);
}

TEST(Cp437, ControlBytesShowAsSymbolsAndUnicodeMapsBack) {
  EXPECT_EQ(cp437::to_unicode(1), U'\u263A');
  EXPECT_EQ(cp437::to_unicode(27), U'\u2190');
  EXPECT_EQ(cp437::to_unicode(0), U' ');
  // Byte 0 is left out because it shares its blank with byte 32 and so cannot map back to itself.
  for (int b = 1; b < 256; ++b) {
    auto back = cp437::from_unicode(cp437::to_unicode(static_cast<uint8_t>(b)));
    ASSERT_TRUE(back) << b;
    EXPECT_EQ(*back, b == 0 ? 32 : b);
  }
  EXPECT_EQ(cp437::from_unicode(U' '), 32);  // not 0, which shows the same blank
  EXPECT_FALSE(cp437::from_unicode(U'\u20AC'));
}

TEST(Cp437, Utf8ConversionBothWays) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = cp437::to_utf8(all);
  // The glyphs of the control bytes (U+263A ...) map back to those bytes.
  EXPECT_EQ(cp437::from_utf8(utf8), all);
  EXPECT_EQ(cp437::to_utf8("\xDA\xC4\xBF"), "┌─┐");
  // The accented letter becomes byte 0x82. The euro sign, which has no byte, and the cut lead byte
  // at the end are both dropped, leaving the blank and the exclamation mark.
  EXPECT_EQ(cp437::from_utf8("caf\xc3\xa9 \xe2\x82\xac!\xc3"), "caf\x82 !");
}

}  // namespace
}  // namespace kova
