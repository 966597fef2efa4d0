// Reading stored text fields: NUL bytes that other programs pad with read as blanks
// wherever they stand, in fields of every length around the 8-byte steps of the search.
#include <gtest/gtest.h>

#include <string>

#include "services/table/dbf_field.h"

namespace kova::table {
namespace {

TEST(DecodeField, NulsReadAsBlanksAtEveryPlace) {
  for (int len : {1, 7, 8, 9, 16, 17, 40}) {
    FieldDesc f;
    f.name = "NAME";
    f.type = 'C';
    f.len = len;
    std::string plain(static_cast<size_t>(len), 'x');
    EXPECT_EQ(decode_field(f, plain.data()).text(), plain) << len;
    for (int at = 0; at < len; ++at) {
      std::string stored = plain, want = plain;
      stored[static_cast<size_t>(at)] = '\0';
      want[static_cast<size_t>(at)] = ' ';
      EXPECT_EQ(decode_field(f, stored.data()).text(), want) << len << " at " << at;
    }
  }
}

}  // namespace
}  // namespace kova::table
