// The memo text model: wrapping rules, line breaks read and written, and edits whose
// partial re-wrap must agree with wrapping the whole text afresh.
#include "services/forms/memoedit_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kova::memo {
namespace {

std::vector<std::string> lines_of(const MemoText& t) {
  std::vector<std::string> out;
  LineRef l;
  do {
    out.emplace_back(t.line_text(l));
  } while (t.next_line(l));
  return out;
}

TEST(MemoText, WrapsAtTheLineLengthWithAHangingBlankAndCutsLongWords) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"hello world", 10, {"hello ", "world"}},
      {"helloworld x", 10, {"helloworld ", "x"}},  // the blank after a full line hangs
      {"helloworld", 10, {"helloworld"}},
      {"abcdefghijklm", 5, {"abcde", "fghij", "klm"}},
      {"ab cdefghij", 5, {"ab ", "cdefg", "hij"}},
      {"a b c d e f", 3, {"a b ", "c d ", "e f"}},
      {"", 5, {""}},
      {"one two\r\n\r\nthree", 20, {"one two", "", "three"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lines_of(MemoText(c.text, c.width)), c.lines) << c.text;
  }
  // Without wrapping a paragraph is one line, however long.
  EXPECT_EQ(lines_of(MemoText("hello world again", 5, false)), (std::vector<std::string>{"hello world again"}));
}

TEST(MemoText, ReadsEveryKindOfBreakAndWritesCrLf) {
  const MemoText t("a\r\nb\x8D\nc\nd\re\x8Dz", 20);
  EXPECT_EQ(t.paragraphs(), 5u);
  EXPECT_EQ(t.str(), "a\r\nb\r\nc\r\nd\r\ne\x8Dz");  // 0x8D without LF is a character
  EXPECT_EQ(MemoText("end\r\n", 20).str(), "end\r\n");
  EXPECT_EQ(MemoText("end\r\n", 20).paragraphs(), 2u);
}

TEST(MemoText, LineNumbersAndColumns) {
  const MemoText t("aaa bbb ccc\r\nddd", 4);  // "aaa " "bbb " "ccc" "ddd"
  EXPECT_EQ(t.line_number({1, 0}), 3u);
  EXPECT_EQ(t.line_at_number(2), (LineRef{0, 2}));
  EXPECT_EQ(t.line_at_number(99), (LineRef{1, 0}));
  EXPECT_EQ(t.line_of({0, 4}), (LineRef{0, 1}));
  EXPECT_EQ(t.column_of({0, 5}), 1u);
  // On a wrapped line the cursor stops on the hanging blank; on the last, after the text.
  EXPECT_EQ(t.at_column({0, 0}, 9), (Pos{0, 3}));
  EXPECT_EQ(t.at_column({0, 2}, 9), (Pos{0, 11}));
}

TEST(MemoText, EditsKeepTheWrapOfAFreshText) {
  // Random edits on short lines; after each, the lines must be those of the same text
  // wrapped from scratch (the partial re-wrap stops early and must stop right).
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int width : {3, 5, 8, 13}) {
    MemoText t("the quick brown fox jumps over the lazy dog and keeps on running far away", width);
    for (int step = 0; step < 3000; ++step) {
      const size_t p = next(static_cast<uint32_t>(t.paragraphs()));
      const size_t len = t.paragraph(p).size();
      const Pos at{p, next(static_cast<uint32_t>(len + 1))};
      switch (next(9)) {
        case 0:
        case 1:
        case 2: t.insert(at, next(3) == 0 ? " " : std::string(1 + next(4), static_cast<char>('a' + next(26)))); break;
        case 3:
        case 4: t.erase(at, 1 + next(3)); break;
        case 5:
          if (t.paragraphs() < 6) t.split(at);
          break;
        case 6: t.join_next(p); break;
        case 7: t.erase_line(t.line_of(at)); break;
        default: t.erase_word(at); break;
      }
      const MemoText fresh(t.str(), width);
      ASSERT_EQ(lines_of(t), lines_of(fresh)) << "width " << width << " step " << step << " text '" << t.str() << "'";
    }
  }
}

TEST(MemoText, DeletingLinesAndWords) {
  MemoText t("first\r\naaa bbb ccc\r\nlast", 5);
  Pos p = t.erase_line({0, 0});  // a one-line paragraph goes with its break
  EXPECT_EQ(t.str(), "aaa bbb ccc\r\nlast");
  EXPECT_EQ(p, (Pos{0, 0}));
  p = t.erase_line({0, 1});  // a wrapped line loses its text only
  EXPECT_EQ(t.str(), "aaa ccc\r\nlast");
  EXPECT_EQ(p, (Pos{0, 4}));
  p = t.erase_word({0, 0});
  EXPECT_EQ(t.str(), "ccc\r\nlast");
  p = t.erase_word({0, 3});  // at a paragraph's end: joins the next
  EXPECT_EQ(t.str(), "ccclast");
  p = t.erase_line({0, 0});
  p = t.erase_line({0, 0});
  EXPECT_EQ(t.str(), "");
  EXPECT_EQ(p, (Pos{0, 0}));
}

}  // namespace
}  // namespace kova::memo
