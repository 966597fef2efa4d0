/*
 * Runs the manual viewer against small made-up documents and reads its position off the screen.
 * The viewer reads blocks of 512 bytes, and numbered_lines makes lines of 32 bytes, so the last
 * line shown tells how many blocks have been written. A test writes the document, queues keys and
 * at_wait checks, and calls view(), which plays them until the viewer returns. The search and
 * chapter list tests place their texts around block boundaries, and the last ones cover leaving
 * and a very large file.
 */
#include <gtest/gtest.h>

#include <string>

#include "help/manual.h"
#include "help/showdoc.h"
#include "help_fixture.h"
#include "services/keys/key_codes.h"

namespace kova::test {
namespace {

constexpr const char* kStatus = " Esc (Exit)   F1 (Help)   F5 (Find)   PgUp/PgDn";
constexpr const char* kEndNotice = " End or Beginning of File! ";

// n lines "line 0001" ... padded to `width` characters: with 30, 32 bytes with CR
// LF, 16 a block.
std::string numbered_lines(int n, size_t width = 30) {
  std::string out;
  for (int i = 1; i <= n; ++i) {
    // The number is padded to four digits, so n can be at most 9999; with five digits the unsigned
    // subtraction would wrap around.
    std::string line = "line " + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i);
    line.resize(width, ' ');
    out += line + "\r\n";
  }
  return out;
}

class Showdoc : public HelpTest {
 protected:
  void manual(const std::string& bytes) { write("KOVALOG.DOC", bytes); }
  // Runs the viewer until it returns; false when the key script ran out first.
  bool view() {
    return !s.run([&] { help::showdoc(s.rt()); });
  }
  std::string line_at(int r) { return text(r, 0, 9); }
  // F5, then the list's line `n` (1: find a text) with Enter.
  void choose(int n) {
    s.key(key::kF5);
    // The list opens on its first line, so line n takes n - 1 steps down.
    for (int i = 1; i < n; ++i) s.key(key::kDown);
    s.key(key::kEnter);
  }
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    // The list's window is 17 rows of 62 columns. Blank rows are dropped, so a short list gives
    // just its entries.
    for (int r = 4; r <= 20; ++r) {
      std::string t = text(r, 9, 62);
      t.erase(t.find_last_not_of(' ') + 1);
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }
};

TEST_F(Showdoc, PagesDownAndBackHomeToTheEndAndUpUnderTheStatusLine) {
  manual(numbered_lines(200));  // 6400 bytes
  s.at_wait([&] {
    // Two blocks at the start, then the loop's first one: lines 1 to 48 have been
    // written, the screen scrolling up as they came.
    EXPECT_EQ(text(0, 0, 47), kStatus) << s.dump();
    EXPECT_EQ(attr(0, 1), colour_of("INVERSE1"));
    EXPECT_EQ(line_at(1), "line 0026");
    EXPECT_EQ(line_at(23), "line 0048");
    EXPECT_EQ(attr(5, 0), colour_of("CYAN"));
  });
  s.key('x');  // any other key: the next block
  s.at_wait([&] { EXPECT_EQ(line_at(23), "line 0064") << s.dump(); });
  // A jump writes two blocks and waits, without the third one of the start: 32 lines, of which 10
  // to 32 remain in view.
  s.key(key::kHome);
  s.at_wait([&] {
    EXPECT_EQ(line_at(1), "line 0010") << s.dump();
    EXPECT_EQ(line_at(23), "line 0032");
  });
  for (int i = 0; i < 6; ++i) s.key(key::kPgDn);
  s.at_wait([&] { EXPECT_EQ(line_at(23), "line 0128") << s.dump(); });
  s.key(key::kPgUp);  // 2048 bytes (64 lines) back from the position after line 128
  s.at_wait([&] { EXPECT_EQ(line_at(23), "line 0096") << s.dump(); });
  s.key(key::kPgUp);
  s.key(key::kPgUp);  // within the first 2048 bytes: the beginning
  s.at_wait([&] {
    EXPECT_EQ(line_at(1), "line 0010") << s.dump();
    EXPECT_EQ(line_at(23), "line 0032");
  });
  s.key(key::kEnd);
  s.at_wait([&] {
    // The last 512 bytes, from the top, and the notice after them.
    EXPECT_EQ(line_at(0), "line 0185") << s.dump();
    EXPECT_EQ(line_at(15), "line 0200");
    EXPECT_EQ(text(16, 0, 27), kEndNotice);
    EXPECT_EQ(attr(16, 1), colour_of("BINVERSE2"));
  });
  s.key('x');
  s.at_wait([&] { EXPECT_EQ(text(16, 0, 27), kEndNotice) << "paging on at the end stays there"; });
  s.key(key::kEsc);
  ASSERT_TRUE(view());
}

TEST_F(Showdoc, TabsShowAsEightBlanksAndShortOrEmptyManualsShowWhole) {
  struct Case {
    const char* what;
    std::string bytes;
    int notice_row, notice_col;
    const char* first_row;
  };
  // A tab is always eight blanks and does not run to the next tab stop, which would be seven after
  // "a". Without a final line end the notice follows on the same row, behind the three letters of
  // "two".
  const Case cases[] = {
      {"tab", "a\tb\r\n", 1, 0, "a        b"},
      {"no final line end", "one\r\ntwo", 1, 3, "one"},
      {"empty", "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manual(c.bytes);
    s.at_wait([&] {
      EXPECT_EQ(text(c.notice_row, c.notice_col, 27), kEndNotice) << s.dump();
      // An empty first_row means there is no text to compare, as the notice itself stands in row
      // 0.
      if (*c.first_row) EXPECT_EQ(text(0, 0, static_cast<int>(std::string(c.first_row).size())), c.first_row);
    });
    s.key(key::kEsc);
    ASSERT_TRUE(view());
  }
}

TEST_F(Showdoc, TheKeyBoxNamesTheKeysAndPutsTheViewBack) {
  manual(numbered_lines(100));
  s.key(key::kF1);
  s.at_wait([&] {
    EXPECT_EQ(text(7, 5, 65), "While viewing the document for KOVALOG the keyboard is configured") << s.dump();
    EXPECT_EQ(text(8, 5, 12), "as followed:");
    EXPECT_EQ(text(11, 11, 59), "F5         Find a string. This search is not case sensitive");
    EXPECT_EQ(text(19, 11, 46), "Any other key moves acts like PgDn (page down)");
    EXPECT_EQ(text(13, 36, 12), "INTRODUCTION");
    EXPECT_EQ(attr(13, 36), colour_of("INVERSE"));
    EXPECT_EQ(attr(17, 11), colour_of("INVERSE"));
    EXPECT_EQ(attr(17, 16), colour_of("INVERSE1"));
    EXPECT_EQ(row(21).find("Press any key to continue..."), 26u);
    EXPECT_EQ(text(6, 2, 1), "\xC9");
  });
  s.key(' ');
  s.at_wait([&] {
    // The box is gone and paging went on with the next block.
    EXPECT_EQ(s.dump().find("While viewing"), std::string::npos) << s.dump();
    EXPECT_EQ(line_at(23), "line 0064");
  });
  s.key(key::kEsc);
  ASSERT_TRUE(view());
}

TEST_F(Showdoc, FindIsCaseBlindAndFindsTextAcrossABlockBoundary) {
  // "Find Me Across" runs from byte 505 to 518, over the end of the first block.
  manual(std::string(505, '.') + "Find Me Across" + std::string(3000, ' ') + numbered_lines(10));
  choose(1);
  s.at_wait([&] {
    EXPECT_EQ(row(3).find("[ Select Chapter or Find A String ]"), 22u);
    EXPECT_EQ(text(4, 5, 13), "Find String: ") << s.dump();
    EXPECT_EQ(s.rt().gets.readvar(), "BUFFER1");
  });
  s.keys("find me across");
  s.key(key::kEnter);
  s.at_wait([&] {
    EXPECT_EQ(text(0, 0, 47), kStatus) << s.dump();
    // The block that holds the text starts 80 bytes before the first block's end.
    EXPECT_EQ(text(1, 0, 73), std::string(73, '.'));
    // The block starts at 512 - 80 = 432, so the text at byte 505 lands in column 73; seven
    // characters fill the row and the rest wraps.
    EXPECT_EQ(text(1, 73, 7), "Find Me");
    EXPECT_EQ(text(2, 0, 7), " Across");
  });
  s.key(key::kEsc);
  ASSERT_TRUE(view());
}

TEST_F(Showdoc, AMissingTextLeavesTheViewWhereItWasWithoutAMessage) {
  manual(numbered_lines(200));
  choose(1);
  s.keys("NOWHERE");
  s.key(key::kEnter);
  s.at_wait([&] {
    // Paging went on from where it was: the block after line 48.
    EXPECT_EQ(line_at(23), "line 0064") << s.dump();
    EXPECT_EQ(s.dump().find("Searching!"), std::string::npos);
  });
  choose(1);
  // The entry field is 30 characters wide: the seven of the old text and 23 blanks.
  s.at_wait([&] { EXPECT_EQ(text(4, 19, 30), "NOWHERE" + std::string(23, ' ')) << "the last text is offered again"; });
  s.key(key::kEsc);  // Esc at the prompt: no search
  s.at_wait([&] { EXPECT_EQ(line_at(23), "line 0080") << s.dump(); });
  s.key(key::kEsc);
  ASSERT_TRUE(view());
}

std::string thirty_chapters() {
  std::string source = "THE FRONT PAGE\n";
  // Twelve lines of 78 bytes make 936 a chapter, more than a block, so neighbouring headings are
  // far enough apart to tell a right jump from a near one.
  for (int i = 1; i <= 30; ++i) source += "# Chapter " + std::to_string(i) + " title\n" + numbered_lines(12, 76);
  return help::make_manual(source);
}

TEST_F(Showdoc, TheChapterListComesFromTheContentsAndEntersAChapterByItsHeading) {
  manual(thirty_chapters());
  s.key(key::kF5);
  s.at_wait([&] {
    const std::vector<std::string> lines = listed();
    ASSERT_EQ(lines.size(), 17u) << s.dump();
    EXPECT_EQ(lines[0], "Find Any String:");
    EXPECT_EQ(lines[1], "Chapter 1 title");
    EXPECT_EQ(lines[16], "Chapter 16 title");
  });
  for (int i = 1; i < 28; ++i) s.key(key::kDown);
  s.key(key::kEnter);  // the 28th line: chapter 27
  // The heading mark is byte FE on the screen; dump gives it as the block character.
  s.at_wait([&] { EXPECT_NE(s.dump().find("■ Chapter 27 title"), std::string::npos) << s.dump(); });
  s.key(key::kF5);
  s.key(key::kEsc);  // Esc in the list leaves the viewer
  ASSERT_TRUE(view());
}

TEST_F(Showdoc, TheListIsBuiltOncePerHelpCall) {
  Runtime& rt = s.rt();
  // The frame stays open over the three views, so the two private variables declared in it carry
  // the list from one view to the next.
  ProcFrame help_call(rt, "KOVAHELP");
  rt.vars.declare_private("CC_HELP", Value::logic(false));
  rt.vars.declare_private("ARRHELP");
  manual(help::make_manual("# Alpha\n"));
  s.key(key::kF5);
  s.at_wait([&] { EXPECT_EQ(listed(), (std::vector<std::string>{"Find Any String:", "Alpha"})) << s.dump(); });
  s.key(key::kEsc);
  ASSERT_TRUE(view());
  // The file changes under the kept list: seeing "Alpha" again proves that the list was not read
  // from the file.
  manual(help::make_manual("# Beta\n"));
  s.key(key::kF5);
  s.at_wait([&] { EXPECT_EQ(listed(), (std::vector<std::string>{"Find Any String:", "Alpha"})) << "not read again"; });
  s.key(key::kEsc);
  ASSERT_TRUE(view());
  rt.vars.set("CC_HELP", Value::logic(false));  // the next help call
  s.key(key::kF5);
  s.at_wait([&] { EXPECT_EQ(listed(), (std::vector<std::string>{"Find Any String:", "Beta"})) << s.dump(); });
  s.key(key::kEsc);
  ASSERT_TRUE(view());
}

TEST_F(Showdoc, WithoutContentsTheListOffersTheFindAndContentsAtTheVeryStartAreFound) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> list;
  };
  // In the last case the heading runs from byte 502 to 518, across the end of the first block. It
  // is found because the second block starts at 432, 80 bytes before that end.
  const Case cases[] = {
      {"no table of contents", numbered_lines(40), {"Find Any String:"}},
      {"contents in the first 78 bytes",
       "TABLE OF CONTENTS\r\n  1 .... Alpha\r\n  2 .... Beta\r\n" + numbered_lines(40),
       {"Find Any String:", "Alpha", "Beta"}},
      {"contents 70 bytes into the second block",
       std::string(432 + 70, ' ') + "Table of Contents\r\n  1 .... Gamma\r\n" + numbered_lines(40),
       {"Find Any String:", "Gamma"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manual(c.bytes);
    // CC_HELP is not declared in this test, and the list is read anew for each document.
    s.key(key::kF5);
    s.at_wait([&] { EXPECT_EQ(listed(), c.list) << s.dump(); });
    s.key(key::kEsc);
    ASSERT_TRUE(view());
  }
}

TEST_F(Showdoc, LeavingPutsTheScreenBackAndQueuesLeftRightAndWithoutAManualReturnsAtOnce) {
  Runtime& rt = s.rt();
  rt.screen.say(5, 5, "the help editor");
  const std::string before = rt.screen.save();
  // No manual: back at once.
  ASSERT_TRUE(view());
  EXPECT_EQ(rt.screen.save(), before);
  // Reading these keys also empties the queue; left there, they would page the second view further
  // down as "any other key".
  EXPECT_EQ(rt.keys.inkey(), key::kLeft);
  EXPECT_EQ(rt.keys.inkey(), key::kRight);
  EXPECT_EQ(rt.keys.inkey(), 0) << "no help table open: nothing closes the editor";
  EXPECT_TRUE(rt.keys.is_bound(key::kF1));

  manual(numbered_lines(100));
  // The script is empty from here on, so the viewer can end only by its time limit, measured on
  // the session's clock.
  const int64_t start = s.clock().ticks_ms();
  ASSERT_TRUE(view()) << "300 seconds without a key leave the viewer";
  EXPECT_GE(s.clock().ticks_ms() - start, 300'000);
  EXPECT_EQ(rt.screen.save(), before);
}

TEST_F(Showdoc, ATenMegabyteManualPagesFromBothEnds) {
  // Doubling 6400 bytes eleven times gives 13,107,200, the first size above ten megabytes.
  std::string big = numbered_lines(200);
  while (big.size() < 10u * 1024 * 1024) big += big;
  big += "the very last line\r\n";
  manual(big);
  s.key(key::kEnd);
  s.at_wait([&] {
    // The final 512 bytes are the 20 of this line, 15 whole lines of 32 and the last 12 bytes of
    // another, which take up row 0; so the last line is in row 16.
    EXPECT_EQ(row(16), "the very last line") << s.dump();
    EXPECT_EQ(text(17, 0, 27), kEndNotice);
  });
  s.key(key::kHome);
  s.at_wait([&] { EXPECT_EQ(line_at(1), "line 0010") << s.dump(); });
  s.key(key::kEsc);
  ASSERT_TRUE(view());
}

}  // namespace
}  // namespace kova::test
