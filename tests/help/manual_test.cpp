/*
 * Checks how a marked-up source text becomes the manual that the viewer reads. make_manual builds
 * the front page, the contents and the marked chapters, while manual_problems lists what in a
 * source would mislead the viewer's searches. The shipped text goes through both, and its contents
 * are read back with the viewer's own chapter_list.
 */
#include <gtest/gtest.h>

#include <string>

#include "help/manual.h"
#include "help/manual_blocks.h"

namespace kova::help {
namespace {

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Going on from at + 1 counts overlapping hits too: "aa" occurs twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Manual, SourceBecomesFrontPageContentsAndMarkedChaptersWithCrLfLines) {
  // The source mixes LF and CR LF and its last line has no end; all three must come out as a
  // single CR LF.
  const std::string doc = make_manual("  TITLE\n\n# One\nfirst\n# Two\r\nsecond");
  EXPECT_EQ(doc,
            "  TITLE\r\n\r\n\r\nTABLE OF CONTENTS\r\n\r\n  1 .... One\r\n  2 .... Two\r\n\r\n"
            "\xFE One\r\nfirst\r\n\xFE Two\r\nsecond\r\n");
}

TEST(Manual, TheShippedManualIsSoundAndEveryChapterOfItsListHasItsHeading) {
  EXPECT_EQ(manual_problems(manual_source()), std::vector<std::string>{});
  const std::string doc = shipped_manual();
  EXPECT_EQ(count_of(doc, "\n"), count_of(doc, "\r\n")) << "every line ends with CR LF";
  EXPECT_EQ(count_of(doc, "TABLE OF CONTENTS"), 1u);
  const std::vector<std::string> list = doc::chapter_list(doc.substr(doc.find("TABLE OF CONTENTS")));
  ASSERT_GE(list.size(), 10u);
  EXPECT_EQ(list.front(), "Find Any String: ");
  // Entry 0 is the line for the free search and has no heading, so the chapters start at 1.
  for (size_t i = 1; i < list.size(); ++i) {
    SCOPED_TRACE(list[i]);
    // Both sides are raised to upper case because the viewer's search ignores case. One hit is
    // stricter than manual_problems, which accepts "Report" followed by "Reports", where "Report"
    // would count twice.
    EXPECT_EQ(count_of(doc::upper(doc), doc::upper("\xFE " + list[i])), 1u);
  }
  for (const char* chapter : {"Signing in", "The main menu", "The shipping log", "A new log", "Detail lines",
                              "Several stations on one directory", "The error log", "kovadb for administrators"})
    EXPECT_NE(doc.find(std::string("\xFE ") + chapter + "\r\n"), std::string::npos) << chapter;
}

TEST(Manual, ProblemsThatWouldHideAChapterFromTheViewerAreNamed) {
  struct Case {
    const char* source;
    const char* problem;  // a part of the one problem named
  };
  // In the fourth case a search for the heading "Report" stops at "Reports", which stands earlier
  // and begins with the same letters; the last title has 67 characters.
  const Case cases[] = {
      {"See the table of contents.\n# A\n", "table of contents"},
      {"# A\nStep 1 .... done\n", "leader"},
      {"# A\ncaf\xC3\xA9\n", "not plain text"},
      {"# Reports\n# Report\n", "the heading of chapter 1 is found first"},
      {"# \n", "empty title"},
      {"# A title that is much too long for the sixty-two columns of the list\n", "longer than 60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::vector<std::string> problems = manual_problems(c.source);
    // Ends the test on an empty list, which the next line would index.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
  EXPECT_TRUE(manual_problems("front\n# Report\n# Reports\n\tTabs are fine.\n").empty())
      << "a longer title after a shorter one is found by its own heading";
}

}  // namespace
}  // namespace kova::help
