// The shared text helpers: case changes only ASCII letters; trims take only the given blanks.
#include "services/value/text.h"

#include <gtest/gtest.h>

namespace kova::text {
using namespace std::string_view_literals;
namespace {

// Runs the string helpers on small inputs and compares whole results. Bytes above 0x7F and the
// neighbours of the letter ranges, such as @ and [, must come through unchanged, which a
// locale-aware or careless range test would break.
TEST(Text, CaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(upper("abc xyz-09_\x82\x9a"), "ABC XYZ-09_\x82\x9a");
  EXPECT_EQ(lower("ABC XYZ@[`{\x90"), "abc xyz@[`{\x90");
  EXPECT_EQ(upper(""), "");
}

TEST(Text, TrimsTakeOnlyTheGivenBlanks) {
  struct Case {
    // blanks is a set of characters, not a sequence to match: with blank and NUL given, a blank
    // followed by two NULs is trimmed away entirely.
    std::string_view in, blanks, left, right, both;
  } cases[] = {
      {"  a b  ", " ", "a b  ", "  a b", "a b"},
      {"     ", " ", "", "", ""},
      {"", " ", "", "", ""},
      {"\t a\t", " ", "\t a\t", "\t a\t", "\t a\t"},
      {"\t a\t", " \t", "a\t", "\t a", "a"},
      {"a \0\0"sv, " \0"sv, "a \0\0"sv, "a", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ltrim(c.in, c.blanks), c.left) << c.in;
    EXPECT_EQ(rtrim(c.in, c.blanks), c.right) << c.in;
    EXPECT_EQ(trim(c.in, c.blanks), c.both) << c.in;
  }
  EXPECT_EQ(alltrim("  x y "), "x y");
  EXPECT_EQ(upper_alltrim("  sh ip "), "SH IP");
}

TEST(Text, NamesCompareWithoutCase) {
  EXPECT_TRUE(iequal("Shipno", "SHIPNO"));
  EXPECT_TRUE(iequal("", ""));
  EXPECT_FALSE(iequal("SHIPNO", "SHIPN"));
  EXPECT_FALSE(iequal("A_B", "A-B"));
  EXPECT_FALSE(iequal("\x82", "\x90"));  // only ASCII letters fold
}

}  // namespace
}  // namespace kova::text
