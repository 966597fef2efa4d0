/*
 * Checks the small helpers that the shell screens share, from string padding to printer centring.
 * The plain ones are called with values from case tables, while the others run against a test
 * Session that supplies a screen, keyboard, tones, files and tables. Several helpers take their
 * input from shared state instead of arguments: menu_key reads KEYSTROKE, okfile reads THEDB, and
 * statline2 reads the current table. A test therefore has to set that state before the call and
 * then look for the effect on row 24, in the key bindings or in the return value.
 */
#include "shell/helpers.h"

#include <gtest/gtest.h>

#include "services/table/dbf_format.h"
#include "shell/helpers_files.h"
#include "shell/helpers_keys.h"
#include "support/session/session.h"

namespace kova::shell {
namespace {

TEST(Helpers, PadCutsOrFillsToTheLength) {
  struct Case {
    std::string text;
    int length;
    std::string want;
  };
  // A length of zero or below gives an empty string, so a computed width that drops under zero
  // needs no check by the caller.
  for (const Case& c :
       std::vector<Case>{{"ABCDEF", 3, "ABC"}, {"", 2, "  "}, {"AB", 4, "AB  "}, {"AB", 0, ""}, {"AB", -1, ""}})
    EXPECT_EQ(pad(c.text, c.length), c.want) << c.text << " to " << c.length;
}

TEST(Helpers, AlltrimRemovesBlanksOnBothSidesOnly) {
  EXPECT_EQ(alltrim("  a b  "), "a b");
  EXPECT_EQ(alltrim("    "), "");
  EXPECT_EQ(alltrim(""), "");
}

// Codes -1 to -7 give 1 minus the code, so -4 becomes 5. The same keys also count when stored as
// an unsigned byte: 252 is -4 + 256 and gives 5 too. Codes just outside, -8 and 248, give 0.
TEST(Helpers, MenuKeyNumbersTheFunctionKeysOfKeystroke) {
  test::Session s;
  struct Case {
    int code;
    int want;
  };
  for (const Case& c : std::vector<Case>{
           {28, 1}, {-1, 2}, {-4, 5}, {-7, 8}, {-8, 0}, {0, 0}, {249, 8}, {252, 5}, {255, 2}, {248, 0}, {13, 0}}) {
    s.rt().vars.set("KEYSTROKE", Value::num(c.code));
    EXPECT_EQ(menu_key(s.rt()), c.want) << c.code;
  }
  // A KEYSTROKE that holds text is no menu key and gives 0 instead of a type error.
  s.rt().vars.set("KEYSTROKE", Value::chr("x"));
  EXPECT_EQ(menu_key(s.rt()), 0);
}

// The cases sit on the edges of the accepted range, 32 and 248. From 249 up, the codes are the
// byte forms that menu_key takes as function keys, so they must not count as typing.
TEST(Helpers, IsdataTakesTypingKeysButNotTheSemicolon) {
  struct Case {
    int code;
    bool want;
  };
  for (const Case& c :
       std::vector<Case>{{31, false}, {32, true}, {59, false}, {58, true}, {248, true}, {249, false}, {-1, false}})
    EXPECT_EQ(isdata(c.code), c.want) << c.code;
}

TEST(Helpers, TtoneSoundsTheToneAndRefusalIsTheLowDoubleTone) {
  test::Session s;
  ttone(s.rt(), 440, 9);
  refusal_tones(s.rt());
  const auto& tones = s.tones().recent();
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[0].frequency, 440);
  EXPECT_EQ(tones[1].frequency, 2323);
  EXPECT_EQ(tones[2].frequency, 4242);
  EXPECT_EQ(tones[1].duration_ms, tones[2].duration_ms);
  // Only the relative lengths are compared, so the test does not depend on how ttone converts its
  // 9 to milliseconds.
  EXPECT_GT(tones[0].duration_ms, tones[1].duration_ms);
}

TEST(Helpers, InsertFlagShowsAndToggles) {
  test::Session s;
  Runtime& rt = s.rt();
  // The x's stand in the flag's 11 cells beforehand, so the blanks seen next prove that show_ins2
  // clears them when insert is off.
  rt.screen.say(24, 4, "xxxxxxxxxxx");
  show_ins2(rt);
  EXPECT_EQ(s.screen_text(24, 4, 11), std::string(11, ' '));
  tog_ins2(rt);
  EXPECT_TRUE(rt.gets.read_insert());
  EXPECT_EQ(s.screen_text(24, 4, 11), "<INSERT ON>");
  EXPECT_TRUE(rt.screen.cursor_on());
  tog_ins2(rt);
  EXPECT_EQ(s.screen_text(24, 4, 11), std::string(11, ' '));
}

class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override {
    s.make_table("EMPTY.DBF", {{"NAME", 'C', 10, 0}}, {});
    std::vector<test::Session::Row> rows;
    for (int i = 0; i < 230; ++i) rows.push_back({Value::chr("N" + std::to_string(i))});
    s.make_table("MANY.DBF", {{"NAME", 'C', 10, 0}}, rows);
    // Row 24 is filled with # so that a cell statline2 does not write can be told from one it
    // blanks.
    s.rt().screen.say(24, 0, std::string(80, '#'));
  }
  test::Session s;
};

TEST_F(StatusLine, EmptyTableShowsNoneAndLeavesTheDeletedColumn) {
  s.use("EMPTY.DBF");
  statline2(s.rt());
  EXPECT_EQ(s.screen_text(24, 58, 21), "<NONE>               ");
  // The # marks survive here: with no records the deleted column is not touched, although the
  // insert flag's cells are redrawn.
  EXPECT_EQ(s.screen_text(24, 28, 9), "#########");
  EXPECT_EQ(s.screen_text(24, 4, 11), std::string(11, ' '));
}

TEST_F(StatusLine, RecordOfCountDeletedAndEndOfFile) {
  s.use("MANY.DBF");
  Runtime& rt = s.rt();
  rt.db.current().go_to(17);
  statline2(rt);
  // The text is padded to the full 21 cells, which wipes a longer one left from an earlier record.
  EXPECT_EQ(s.screen_text(24, 58, 21), "17/230" + std::string(15, ' '));
  EXPECT_EQ(s.screen_text(24, 28, 9), std::string(9, ' '));

  ASSERT_TRUE(rt.db.current().lock());
  rt.db.current().delete_record();
  statline2(rt);
  EXPECT_EQ(s.screen_text(24, 28, 9), "<DELETED>");

  // Skipping past the last record gives end of file. The <DELETED> mark of record 17 must go, and
  // <EOF> stands at the right end of the 21 cells.
  rt.db.current().go_bottom();
  rt.db.current().skip(1);
  statline2(rt);
  EXPECT_EQ(s.screen_text(24, 28, 9), std::string(9, ' '));
  EXPECT_EQ(s.screen_text(24, 58, 21), std::string(16, ' ') + "<EOF>");
}

TEST(Helpers, XkeyClearMakesF2ToF8EndTheReadAndXkeyNormUndoesIt) {
  test::Session s;
  Runtime& rt = s.rt();
  xkey_clear(rt);
  for (int code = -1; code >= -7; --code) EXPECT_TRUE(rt.keys.is_bound(code)) << code;
  EXPECT_FALSE(rt.keys.is_bound(-8));

  rt.vars.declare_public("XNAME");
  rt.vars.set("XNAME", Value::chr("     "));
  rt.vars.declare_public("XOTHER");
  rt.vars.set("XOTHER", Value::chr("     "));
  rt.at_get(5, 5, "XNAME");
  // The second field tells ending the READ from merely leaving a field: if F5 only moved on, the
  // READ would still be waiting on XOTHER and run would return true.
  rt.at_get(6, 5, "XOTHER");
  s.keys("ab");
  s.key(-4);  // F5 in the first field: the READ ends there
  bool waiting = s.run([&] { rt.read(); });
  EXPECT_FALSE(waiting);
  EXPECT_EQ(rt.vars.find("XNAME")->text(), "ab   ");
  EXPECT_TRUE(rt.gets.empty());

  xkey_norm(rt);
  for (int code = -1; code >= -7; --code) EXPECT_FALSE(rt.keys.is_bound(code)) << code;
}

TEST(Helpers, FileSizeAndDateOfTheFirstMatch) {
  test::Session s;
  s.dir().write("A1.TXT", "12345");
  s.dir().write("A2.TXT", "1");
  EXPECT_EQ(filesz(s.rt(), "A1.TXT"), 5u);
  // The mask fits both files and ignores letter case. The result 5 is the size of A1.TXT alone,
  // neither the 1 of A2.TXT nor the sum 6.
  EXPECT_EQ(filesz(s.rt(), "a?.txt"), 5u);
  EXPECT_EQ(filesz(s.rt(), "NONE.TXT"), kNoFileSize);
  EXPECT_EQ(kNoFileSize, 9999999u);
  EXPECT_NE(fil_date(s.rt(), "A1.TXT"), kEmptyDate);
  EXPECT_EQ(fil_date(s.rt(), "NONE.TXT"), kEmptyDate);
}

// THEDB is trimmed and its letter case ignored. A name without an extension is looked up as a
// .DBF, which is why NOTES fails although NOTES.TXT exists.
TEST(Helpers, OkfileFindsTheDbOfTheCallerWithOrWithoutExtension) {
  test::Session s;
  s.dir().write("STOCK.DBF", std::string(1, '\x03'));
  s.dir().write("NOTES.TXT", "x");
  struct Case {
    std::string thedb;
    bool want;
  };
  for (const Case& c : std::vector<Case>{{" stock ", true},
                                         {"STOCK.DBF", true},
                                         {"notes.txt", true},
                                         {"NOTES", false},
                                         {"", false},
                                         {"MISSING", false}}) {
    s.rt().vars.set("THEDB", Value::chr(c.thedb));
    EXPECT_EQ(okfile(s.rt()), c.want) << '"' << c.thedb << '"';
  }
}

// Only the first byte decides, so a one-byte file can pass. A file with no byte to read, a missing
// file and an unmapped drive all give false without an error.
TEST(Helpers, IsdbfReadsTheSignatureByte) {
  test::Session s;
  struct Case {
    std::string file;
    std::string bytes;
    std::string asked;
    bool want;
  };
  const std::vector<Case> cases{
      {"PLAIN.DBF", std::string(1, '\x03') + "rest", "PLAIN", true},
      {"MEMO.DBF", std::string(1, '\x83'), "memo.dbf", true},
      {"FOX.DBF", "9", " FOX ", true},
      {"FOX2.DBF", ":", "FOX2.DBF", true},
      {"ZERO.DBF", std::string(1, '\0'), "ZERO", false},
      {"EMPTY.DBF", "", "EMPTY", false},
      {"TEXT.DBF", "hello", "TEXT", false},
  };
  for (const Case& c : cases) {
    s.dir().write(c.file, c.bytes);
    EXPECT_EQ(isdbf(s.rt(), c.asked), c.want) << c.file;
  }
  EXPECT_FALSE(isdbf(s.rt(), "MISSING"));
  EXPECT_FALSE(isdbf(s.rt(), "Q:\\UNMAPPED"));
}

// Tables built by make_table, with and without a memo field, must pass as well as the handwritten
// bytes above.
TEST(Helpers, IsdbfOnARealTable) {
  test::Session s;
  s.make_table("REAL.DBF", {{"NAME", 'C', 10, 0}}, {{Value::chr("x")}});
  s.make_table("WITHMEMO.DBF", {{"NOTE", 'M', 10, 0}}, {});
  EXPECT_TRUE(isdbf(s.rt(), "REAL"));
  EXPECT_TRUE(isdbf(s.rt(), "WITHMEMO"));
}

// The earlier print leaves the printer on row 2, and the 1 moves it on to row 3. Four characters
// centred in 20 start at column (20 - 4) / 2 = 8 and leave the head at 12.
TEST(Helpers, Pcenter1CentresOnThePrinterRow) {
  test::Session s;
  Runtime& rt = s.rt();
  rt.out.set_device_print(true);
  rt.out.say(2, 0, Value::chr("x"));
  pcenter1(rt, "ABCD", 1, 20);
  EXPECT_EQ(rt.out.prow(), 3);
  EXPECT_EQ(rt.out.pcol(), 8 + 4);
}

}  // namespace
}  // namespace kova::shell
