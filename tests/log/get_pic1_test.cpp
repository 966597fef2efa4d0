/*
 * Checks the picture that get_pic1 builds for a field or expression, evaluated on an open table,
 * and the one that picture_for builds from a value handed to it.
 */
#include "log/get_pic1.h"

#include <gtest/gtest.h>

#include "support/session/session.h"

namespace kova::test {
namespace {

TEST(GetPic1, PictureFollowsTypeAndWidth) {
  Session s;
  s.make_table("PICS.DBF",
               {{"CODE", 'C', 12, 0},
                {"NOTE", 'C', 30, 0},
                {"EDGE", 'C', 20, 0},
                {"WIDE", 'C', 21, 0},
                {"CREDIT", 'C', 12, 0},
                {"GL_ENTRY", 'C', 12, 0},
                {"QTY", 'N', 6, 0},
                {"PRICE", 'N', 10, 2},
                {"TAXRATE", 'N', 7, 5},
                {"WHEN", 'D', 8, 0},
                {"TAXABLE", 'L', 1, 0},
                {"COMMENT", 'M', 10, 0}},
               {{}});
  s.use("PICS.DBF");
  // Text up to 20 wide gives its width after @KS, wider text a fixed @S20. CREDIT is as wide as
  // CODE, so its name decides. A number's picture fills its field width: PRICE, 10 with 2
  // decimals, gets 7 nines, the point and 2 nines.
  const std::pair<const char*, const char*> cases[] = {
      {"CODE", "@KS12"},
      {"NOTE", "@S20"},
      {"EDGE", "@KS20"},
      {"WIDE", "@S20"},
      {"CREDIT", "XXXXX-XXXXXX"},
      {"GL_ENTRY", "XXXXX-XXXXXX"},
      {"QTY", "999999"},
      {"PRICE", "9999999.99"},
      {"TAXRATE", "9.99999"},
      {"WHEN", ""},
      {"TAXABLE", ""},
      {"COMMENT", ""},
      {"'ab'+'c'", "@KS3"},
  };
  for (const auto& [name, picture] : cases) EXPECT_EQ(shiplog::get_pic1(s.rt(), name), picture) << name;
}

TEST(GetPic1, AVeryLongTextCountsAs78Columns) {
  EXPECT_EQ(shiplog::picture_for("X", Value::chr(std::string(200, 'a'))), "@S20");
  EXPECT_EQ(shiplog::picture_for("", Value::chr("abc")), "@KS3");
}

}  // namespace
}  // namespace kova::test
