// Key encoding: byte order of the keys is the order of the values, for every key type.
#include <gtest/gtest.h>

#include <algorithm>

#include "services/table/ntx_key.h"
#include "services/value/date.h"
#include "services/value/error.h"

namespace kova::table {
namespace {

// Values listed in ascending order must give strictly ascending key bytes.
void expect_ascending(const std::vector<Value>& values, const NtxKeySpec& spec) {
  // Comparing neighbours is enough: strict order carries over, so the first key is below the last
  // too. std::string compares bytes as unsigned, which puts "\x80" after "a".
  for (size_t i = 1; i < values.size(); ++i) {
    std::string a = encode_key(values[i - 1], spec), b = encode_key(values[i], spec);
    ASSERT_EQ(a.size(), static_cast<size_t>(spec.length));
    EXPECT_LT(a, b) << "between values " << i - 1 << " and " << i;
  }
}

TEST(NtxKey, NumbersOrderByValueNegativesFirst) {
  // Eight bytes hold even 1e12, which takes 13 digits written out, so the key cannot be the plain
  // decimal text.
  NtxKeySpec spec{NtxKeyType::Num, 8, 2};
  std::vector<Value> v;
  for (double d : {-1e300, -12345.67, -100.0, -2.5, -0.01, 0.0, 0.01, 0.5, 1.0, 2.0, 10.0, 99.99, 1e12})
    v.push_back(Value::num(d, 2));
  expect_ascending(v, spec);
  // -0 and 0 are one key; sums with binary noise equal the rounded literal.
  EXPECT_EQ(encode_key(Value::num(-0.0, 2), spec), encode_key(Value::num(0.0, 2), spec));
  // The sum is 0.30000000000000004 as a double, and the two values are also given different
  // decimals (2 and 1); the key must depend on neither.
  EXPECT_EQ(encode_key(Value::num(0.1 + 0.2, 2), spec), encode_key(Value::num(0.3, 1), spec));
  EXPECT_EQ(decode_key(encode_key(Value::num(-12345.67, 2), spec), spec).number(), -12345.67);
}

TEST(NtxKey, DatesAsDtosWithEmptyFirst) {
  NtxKeySpec spec{NtxKeyType::Date, 8, 0};
  std::vector<Value> v{Value::date(kEmptyDate), Value::date(date::from_ymd(1899, 12, 31)),
                       Value::date(date::from_ymd(1993, 3, 15)), Value::date(date::from_ymd(1993, 3, 16)),
                       Value::date(date::from_ymd(2049, 1, 1))};
  expect_ascending(v, spec);
  // Eight blanks sort before any date, since a blank (0x20) is below the digit 0 (0x30).
  EXPECT_EQ(encode_key(v[0], spec), "        ");
  EXPECT_EQ(encode_key(v[2], spec), "19930315");
  EXPECT_EQ(decode_key("19930315", spec).day(), v[2].day());
}

TEST(NtxKey, TextPaddedOrCutAndLogicals) {
  NtxKeySpec spec{NtxKeyType::Char, 5, 0};
  EXPECT_EQ(encode_key(Value::chr("AB"), spec), "AB   ");
  EXPECT_EQ(encode_key(Value::chr("ABCDEFG"), spec), "ABCDE");
  // Left unpadded, the sought text can match both "AB   " and "ABCDE"; padded to five bytes it
  // would match only the first.
  EXPECT_EQ(encode_seek(Value::chr("AB"), spec), "AB");  // a prefix for a partial seek
  // Byte order: blank < digits < capitals < small letters < bytes 128-255.
  expect_ascending({Value::chr(""), Value::chr(" A"), Value::chr("1"), Value::chr("A"), Value::chr("AB"),
                    Value::chr("a"), Value::chr("\x80")},
                   spec);
  NtxKeySpec logic{NtxKeyType::Logic, 1, 0};
  expect_ascending({Value::logic(false), Value::logic(true)}, logic);
}

TEST(NtxKey, SpecFromSampleAndTypeChecks) {
  // Trailing blanks count towards the length: five letters and five blanks make 10.
  EXPECT_EQ(key_spec_for(Value::chr("SMITH     ")).length, 10);
  NtxKeySpec n = key_spec_for(Value::num(12.5, 8, 2));
  EXPECT_EQ(n.type, NtxKeyType::Num);
  EXPECT_EQ(n.length, 8);
  EXPECT_EQ(n.decimals, 2);
  EXPECT_EQ(key_spec_for(Value::date(0)).length, 8);
  EXPECT_EQ(key_spec_for(Value::logic(true)).length, 1);
  // An empty sample is no error here; a length of 0 is refused later, when the index is built.
  EXPECT_EQ(key_spec_for(Value::chr("")).length, 0);

  auto kind_of = [](auto&& f) {
    try {
      f();
    } catch (const RuntimeError& e) {
      return e.kind();
    }
    // Reached only if f raised nothing, so no check below may expect this kind.
    return ErrorKind::MultipleErrors;
  };
  EXPECT_EQ(kind_of([] { key_spec_for(Value()); }), ErrorKind::TypeMismatch);
  EXPECT_EQ(kind_of([] { key_spec_for(Value::memo("x")); }), ErrorKind::TypeMismatch);
  // A value of another type is refused, not converted, for whole keys and for seeks alike.
  EXPECT_EQ(kind_of([] { encode_key(Value::num(1), NtxKeySpec{NtxKeyType::Char, 5, 0}); }), ErrorKind::TypeMismatch);
  EXPECT_EQ(kind_of([] { encode_seek(Value::chr("1"), NtxKeySpec{NtxKeyType::Num, 8, 0}); }), ErrorKind::TypeMismatch);
}

}  // namespace
}  // namespace kova::table
