// TRANSFORM with function letters and templates, and the plain display of values.
#include "services/value/picture.h"

#include <gtest/gtest.h>

#include "services/value/date.h"
#include "services/value/error.h"

namespace kova::picture {
namespace {

// Checks how a picture string shapes the text of a value. parse splits the picture into function
// letters, a scroll width and a template; transform takes such a picture with a Value and treats
// it by the value's type; display formats without a picture. The expected texts include their
// blanks, because the width of the result is part of what is tested.
TEST(Picture, Parse) {
  // The digits after S go into scroll_width and not into functions, and the blank that ends the
  // function part does not count as a template.
  Picture p = parse("@!S30 ");
  EXPECT_EQ(p.functions, "!S");
  EXPECT_EQ(p.scroll_width, 30);
  EXPECT_EQ(p.tmpl, "");
  p = parse("@KS12");
  EXPECT_TRUE(p.has('K'));
  EXPECT_TRUE(p.has('S'));
  EXPECT_EQ(p.scroll_width, 12);
  EXPECT_EQ(p.tmpl, "");
  p = parse("@r XXXXX-XXXXXX");
  EXPECT_TRUE(p.has('R'));
  EXPECT_EQ(p.tmpl, "XXXXX-XXXXXX");
  p = parse("999,999");
  EXPECT_EQ(p.functions, "");
  EXPECT_EQ(p.tmpl, "999,999");
  p = parse("@");
  EXPECT_EQ(p.functions, "");
  EXPECT_EQ(p.tmpl, "");
}

TEST(Transform, NumericTemplates) {
  struct Case {
    double v;
    const char* pic;
    const char* expected;
  };
  // Digits fill the template from the right, and a comma with no digit before it turns blank, or
  // into the fill character, as in *****12. The sign needs a place of its own: -123 overflows 999
  // but fits 9,999, where it lands on the comma. On overflow only the digit places become
  // asterisks; the point and commas stay.
  const Case cases[] = {
      {123.456, "999999.999", "   123.456"},
      {-5, "999999.999", "    -5.000"},
      {0, "999999.999", "     0.000"},
      {1234567, "999999.999", "******.***"},
      {100, "9999999.99", "    100.00"},
      {0, "9999999.99", "      0.00"},
      {-0.5, "9999999.99", "     -0.50"},
      {1234567.891, "9999999.99", "1234567.89"},
      {12.5, "99999.9999", "   12.5000"},
      {123456.789, "99999.9999", "*****.****"},
      {55555, "999999", " 55555"},
      {-5, "999999", "    -5"},
      {200, "999,999,999", "        200"},
      {1234, "999,999,999", "      1,234"},
      {-1234, "999,999,999", "     -1,234"},
      {0, "999,999,999", "          0"},
      {123456789, "999,999,999", "123,456,789"},
      {1234567, "9,999,999", "1,234,567"},
      {12345, "9,999,999", "   12,345"},
      {12345678, "9,999,999", "*,***,***"},
      {-123, "999", "***"},
      {-123, "9,999", " -123"},  // the sign may take a separator's place
      {2.675, "99.99", " 2.68"},
      {-0.001, "9.99", "0.00"},  // no negative zero
      {0.5, ".99", ".50"},
      {42, "####", "  42"},
      {12, "$$$$9.99", "$$$12.00"},
      {12, "***,**9", "*****12"},
      {7, "99 kg", " 7 kg"},
      {1234, "@Z 9,999", "1,234"},
      {0, "@Z 9,999", "     "},
      {5, "@B 999", "5  "},
      {-5, "@B 999", "-5 "},
  };
  // The values are made with no decimals of their own, so the decimals shown come from the
  // template alone.
  for (const auto& c : cases) EXPECT_EQ(transform(Value::num(c.v), c.pic), c.expected) << c.v << " \"" << c.pic << '"';
}

TEST(Transform, NumbersWithoutTemplate) {
  EXPECT_EQ(transform(Value::num(5), ""), "         5");
  // Without a template the value's own width and decimals apply, and the scroll width neither pads
  // nor cuts the number.
  EXPECT_EQ(transform(Value::num(10.99, 10, 2), "@S20"), "     10.99");
  EXPECT_EQ(transform(Value::num(0), "@Z"), "          ");
  EXPECT_EQ(transform(Value::num(5), "@B"), "5         ");
}

TEST(Transform, Text) {
  struct Case {
    const char* v;
    const char* pic;
    const char* expected;
  };
  // Without R a literal in the template replaces the character at its position, so the dash costs
  // the F. With R it is inserted: F stays, and L drops out because only eleven X places exist. The
  // expected bytes of the accented case are split into two literals because a hex escape would
  // otherwise take in the following 1.
  const Case cases[] = {
      {"abc", "@!", "ABC"},
      {"abcdef", "!!!", "ABC"},
      {"ab", "!!!!", "AB  "},
      {"ABCDEFGHIJKL", "XXXXX-XXXXXX", "ABCDE-GHIJKL"},
      {"ABCDEFGHIJKL", "@R XXXXX-XXXXXX", "ABCDE-FGHIJK"},
      {"abcdef", "@! XX-XX", "AB-DE"},
      {"aé1z", "@!",
       "A\xc3\xa9"
       "1Z"},  // only a-z change
      {"SMITH       ", "@KS12", "SMITH       "},
      {"COST > 100", "@S32", "COST > 100"},
      {"find me", "!!!!!!!!!!", "FIND ME   "},
      {"2", "9", "2"},
      {"", "", ""},
      {"", "XX", "  "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(transform(Value::chr(c.v), c.pic), c.expected) << '"' << c.v << "\" \"" << c.pic << '"';
  EXPECT_EQ(transform(Value::memo("memo text"), "@!"), "MEMO TEXT");
}

TEST(Transform, LogicalsDatesAndOthers) {
  EXPECT_EQ(transform(Value::logic(true), "Y"), "Y");
  EXPECT_EQ(transform(Value::logic(false), "Y"), "N");
  EXPECT_EQ(transform(Value::logic(false), "L"), "F");
  EXPECT_EQ(transform(Value::logic(true), "L"), "T");
  EXPECT_EQ(transform(Value::logic(true), ""), "T");
  const DayNumber d = date::from_ymd(2024, 3, 15);
  EXPECT_EQ(transform(Value::date(d), ""), "03/15/24");
  EXPECT_EQ(transform(Value::date(d), "99/99/99"), "03/15/24");
  // An empty date keeps its slashes; only Z blanks all eight places.
  EXPECT_EQ(transform(Value::date(kEmptyDate), ""), "  /  /  ");
  EXPECT_EQ(transform(Value::date(kEmptyDate), "@Z"), "        ");
  // NIL gives an empty text whatever the template's length, unlike display, which writes NIL.
  EXPECT_EQ(transform(Value(), "XX"), "");
  EXPECT_THROW(transform(Value::array(2), "XX"), RuntimeError);
}

TEST(Display, QuestionAndSayForms) {
  EXPECT_EQ(display(Value::chr("AB ")), "AB ");
  EXPECT_EQ(display(Value::num(5)), "         5");
  EXPECT_EQ(display(Value::num(10.99, 10, 2)), "     10.99");
  EXPECT_EQ(display(Value::num(2024, 5, 0)), " 2024");
  EXPECT_EQ(display(Value::date(date::from_ymd(1993, 3, 15))), "03/15/93");
  EXPECT_EQ(display(Value::date(kEmptyDate)), "  /  /  ");
  EXPECT_EQ(display(Value::logic(true)), ".T.");
  EXPECT_EQ(display(Value::logic(false)), ".F.");
  // The second argument drops the dots around a logical.
  EXPECT_EQ(display(Value::logic(true), true), "T");
  EXPECT_EQ(display(Value::logic(false), true), "F");
  EXPECT_EQ(display(Value()), "NIL");
}

}  // namespace
}  // namespace kova::picture
