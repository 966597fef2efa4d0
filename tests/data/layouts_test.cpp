/*
 * Pins the field count and record length of six table layouts, so that an accidental change to a
 * field shows up as a failed test.
 */
#include "data/layouts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kova::data {
namespace {

struct Expect {
  const TableLayout& (*table)();
  size_t fields;
  int record_length;
};

TEST(Layouts, FieldCountsAndRecordLengths) {
  const Expect cases[] = {{loghead, 37, 465},  {logdet, 13, 146}, {shippers, 11, 212},
                          {customer, 37, 505}, {inv, 36, 298},    {pdriver, 17, 811}};
  for (const auto& c : cases) {
    const TableLayout& t = c.table();
    SCOPED_TRACE(std::string(t.file));
    EXPECT_EQ(t.fields.size(), c.fields);
    EXPECT_EQ(record_length(t), c.record_length);
    std::set<std::string_view> names;
    for (const auto& f : t.fields) {
      EXPECT_TRUE(names.insert(f.name).second) << "duplicate field " << f.name;
      // A DBF field descriptor has room for ten characters of name and a terminating zero.
      EXPECT_LE(f.name.size(), 10u);
    }
  }
}

TEST(Layouts, LogHeaderCityIsNarrowerThanTheCustomers) {
  auto width = [](const TableLayout& t, std::string_view name) {
    for (const auto& f : t.fields)
      if (f.name == name) return f.len;
    // No field has this width, so a renamed or dropped field fails the comparison.
    return -1;
  };
  EXPECT_EQ(width(loghead(), "SHIPCITY"), 17);
  EXPECT_EQ(width(customer(), "SHIPCITY"), 22);
}

}  // namespace
}  // namespace kova::data
