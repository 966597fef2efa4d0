// The backward key scan: every key from the last down in one read of the file's
// state, stopping when the visitor says so.
#include <gtest/gtest.h>

#include "ntx_fixture.h"

namespace kova::table::test {
namespace {

struct NtxScanTest : ::testing::Test, NtxFixture {};

TEST_F(NtxScanTest, VisitsEveryKeyFromTheLastDownAcrossPages) {
  std::vector<Entry> entries;
  for (uint32_t n = 1; n <= 3000; ++n) entries.emplace_back(key_of(n * 7 % 3001, 6), n);
  auto file = build(entries, 6);
  std::vector<std::string> seen;
  file->scan_backward([&](std::string_view k) {
    seen.emplace_back(k);
    return true;
  });
  std::vector<std::string> expected;
  for (const Entry& e : scan_back(*file)) expected.push_back(e.first);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(seen.size(), 3000u);
}

TEST_F(NtxScanTest, StopsWhenTheVisitorSaysSoAndCopesWithAnEmptyIndex) {
  auto file = build({{"AAA", 1}, {"BBB", 2}, {"CCC", 3}}, 3);
  std::vector<std::string> seen;
  file->scan_backward([&](std::string_view k) {
    seen.emplace_back(k);
    return k != "BBB";
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"CCC", "BBB"}));
  auto empty = build({}, 3);
  int calls = 0;
  empty->scan_backward([&](std::string_view) { return ++calls, true; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kova::table::test
