// The browser's geometry: which columns fit, which first column keeps the current one
// on screen, and rules under column separators.
#include "services/forms/dbedit_layout.h"

#include <gtest/gtest.h>

namespace kova::dbedit_layout {
namespace {

TEST(DbeditLayout, VisibleColumnsAndTheFirstColumnToShow) {
  const std::vector<int> widths{10, 10, 10, 30, 5};
  // Window 35 wide, separators 3 wide: 10+3+10+3+10 = 36 does not fit.
  EXPECT_EQ(visible_from(0, widths, 3, 35).last, 1u);
  EXPECT_EQ(visible_from(3, widths, 3, 35).last, 3u);  // 30+3+5 = 38 > 35
  EXPECT_EQ(visible_from(4, widths, 3, 35).last, 4u);
  struct Case {
    size_t current, first, expected;
  };
  for (const auto& c : {Case{0, 2, 0}, Case{1, 0, 0}, Case{2, 0, 1}, Case{3, 0, 3}, Case{4, 0, 4}, Case{2, 1, 1}}) {
    EXPECT_EQ(first_showing(c.current, c.first, widths, 3, 35), c.expected) << c.current << " from " << c.first;
  }
  // A column wider than the window is still shown, alone.
  EXPECT_EQ(visible_from(0, {50, 5}, 1, 35).last, 0u);
}

TEST(DbeditLayout, RulesMeetTheColumnSeparators) {
  EXPECT_EQ(rule("\xC4\xD2\xC4", 10, {3}, 3), "\xC4\xC4\xC4\xC4\xD2\xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(rule("\xCD\xD1\xCD", 6, {2}, 1), "\xCD\xCD\xD1\xCD\xCD\xCD");  // centred on a one-wide separator
  EXPECT_EQ(rule("=", 5, {1}, 3), "=====");
  EXPECT_EQ(rule("", 5, {1}, 3), "");
  EXPECT_EQ(rule("-+-", 4, {3}, 3), "----");  // a separator running past the window is cut
}

TEST(DbeditLayout, CellTextsAndHeadings) {
  EXPECT_EQ(cell_text(Value::num(3.5, 6, 2), ""), "  3.50");
  EXPECT_EQ(cell_text(Value::num(3.5, 6, 2), "999.9"), "  3.5");
  EXPECT_EQ(cell_text(Value::logic(true), ""), "T");
  EXPECT_EQ(cell_text(Value::memo("long text"), ""), "<Memo>");
  EXPECT_EQ(heading_lines("A;B;"), (std::vector<std::string>{"A", "B", ""}));
  EXPECT_EQ(fit("abcdef", 3), "abc");
  EXPECT_EQ(fit("ab", 4), "ab  ");
}

}  // namespace
}  // namespace kova::dbedit_layout
