// Input fields by picture: a table of {picture, start value, keys, value stored, text
// shown} run through a READ of one field, and the keys that edit inside a field.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "gets_fixture.h"
#include "services/forms/gets_buffer.h"
#include "services/keys/key_codes.h"
#include "services/value/date.h"
#include "services/value/error.h"

namespace kova {
namespace {

using Keys = std::vector<int>;
using KeyPart = std::variant<const char*, int>;

// Flattens strings and key codes into one list of keys: ks({"ab", kEnter}) gives 'a', 'b', kEnter.
// Each character passes through unsigned char, because a plain char above 127 may be negative and
// would then become a negative key code.
Keys ks(std::initializer_list<KeyPart> parts) {
  Keys out;
  for (const auto& p : parts) {
    if (const auto* s = std::get_if<const char*>(&p))
      for (const char* c = *s; *c; ++c) out.push_back(static_cast<unsigned char>(*c));
    else
      out.push_back(std::get<int>(p));
  }
  return out;
}

constexpr int kEnter = key::kEnter;
// Character values keep their full width, so an expected value has to carry its trailing blanks.
// These are counted here rather than typed out in long literals.
std::string blanks(size_t n) { return std::string(n, ' '); }
Value num(double d, int w, int dec) { return Value::num(d, w, dec); }

// One row of the picture table. `start` fixes both the type of the field and its width, and `what`
// is printed when a check fails, since the parameter itself says little.
struct Case {
  const char* what;
  std::string picture;
  Value start;
  Keys keys;
  Value expected;
  std::string shown;  // the field on the screen after the READ (empty: not checked)
};

class PictureTable : public ::testing::TestWithParam<Case> {};

// Each row gets its own harness, so neither the insert mode nor a leftover key of one row can
// reach the next. The field stands at row 3, column 10, and the screen check below reads from the
// same place.
TEST_P(PictureTable, StoresAndShows) {
  const Case& c = GetParam();
  test::FormHarness h;
  h.add("V", c.start, 3, 10, c.picture);
  // The whole script is queued before the READ starts, as the READ takes its keys from there. Rows
  // without a closing Enter type up to the last position of the field instead: "031593" fills the
  // six digit places of a date.
  for (int k : c.keys) h.script().key(k);
  h.run_read();
  EXPECT_TRUE(same_value(h.vars["V"], c.expected))
      << c.what << ": got '" << (h.vars["V"].is_char() ? h.vars["V"].text() : std::string()) << "' "
      << h.vars["V"].number();
  // Only as many cells as `shown` has characters are compared, so "T" checks a single cell and
  // says nothing about what stands to its right.
  if (!c.shown.empty()) {
    EXPECT_EQ(h.screen.text(3, 10, static_cast<int>(c.shown.size())), c.shown) << c.what;
  }
}

// Five letters and seven blanks, twelve in all to match the @KS12 pictures. The old letters show
// whether typing emptied the field or only overwrote one position.
const Value kSmith = Value::chr("SMITH       ");
// Width 10 with 2 decimals matches the picture 9999999.99: seven digits, the point and two digits.
const Value k100 = num(100, 10, 2);

// Rows worth tracing: J typed first under @K leaves J and eleven blanks, but after a cursor key it
// only replaces the M, giving SJITH. With @R the dash is shown and not stored, so six characters
// appear as 123-456; without @R it becomes part of the twelve stored. In a number the first digit
// clears the old value, so 25 over 100.00 shows as five blanks and 25.00. In "a1 -" the # places
// refuse the a and take the other three.
INSTANTIATE_TEST_SUITE_P(
    Section13, PictureTable,
    ::testing::Values(
        Case{"@K first char empties", "@KS12", kSmith, ks({"J", kEnter}), Value::chr("J           "), "J           "},
        Case{"@K after a cursor key", "@KS12", kSmith, ks({key::kRight, "J", kEnter}), Value::chr("SJITH       "), ""},
        Case{"@S32 condition", "@S32", Value::chr(blanks(80)), ks({"COST > 100", kEnter}),
             Value::chr("COST > 100" + blanks(70)), ""},
        Case{"@! upper", "@!", Value::chr(blanks(5)), ks({"abc", kEnter}), Value::chr("ABC  "), "ABC  "},
        Case{"@!S30 with blank", "@!S30 ", Value::chr(blanks(40)), ks({"abc", kEnter}), Value::chr("ABC" + blanks(37)),
             ""},
        Case{"30 x !", std::string(30, '!'), Value::chr(blanks(30)), ks({"find me", kEnter}),
             Value::chr("FIND ME" + blanks(23)), ""},
        Case{"literal skipped", "XXXXX-XXXXXX", Value::chr(blanks(12)), ks({"ABCDEFGHIJK"}), Value::chr("ABCDE-FGHIJK"),
             "ABCDE-FGHIJK"},
        Case{"@R literal not stored", "@R 999-999", Value::chr(blanks(6)), ks({"123456"}), Value::chr("123456"),
             "123-456"},
        Case{"9 takes a digit", "9", Value::chr("1"), ks({"2"}), Value::chr("2"), "2"},
        Case{"9 refuses a letter", "9", Value::chr("1"), ks({"a", kEnter}), Value::chr("1"), "1"},
        Case{"Y takes y", "Y", Value::chr("N"), ks({"y"}), Value::chr("Y"), "Y"},
        Case{"Y refuses x", "Y", Value::chr("N"), ks({"x", kEnter}), Value::chr("N"), "N"},
        Case{"A refuses digits", "AAA", Value::chr("   "), ks({"1b2c3d"}), Value::chr("bcd"), "bcd"},
        Case{"# digits, blank and sign", "###", Value::chr("xxx"), ks({"a1 -"}), Value::chr("1 -"), "1 -"},
        Case{"N letters and digits", "NNN", Value::chr("   "), ks({"-a1_b"}), Value::chr("a1b"), "a1b"},
        Case{"L on text", "L", Value::chr("F"), ks({"y"}), Value::chr("T"), "T"},
        Case{"logical y", "", Value::logic(false), ks({"y"}), Value::logic(true), "T"},
        Case{"logical t", "", Value::logic(false), ks({"t"}), Value::logic(true), "T"},
        Case{"logical n", "", Value::logic(true), ks({"n"}), Value::logic(false), "F"},
        Case{"logical f", "", Value::logic(true), ks({"f"}), Value::logic(false), "F"},
        Case{"logical refuses x", "", Value::logic(true), ks({"x", kEnter}), Value::logic(true), "T"},
        Case{"logical with Y", "Y", Value::logic(false), ks({"t"}), Value::logic(true), "Y"},
        Case{"date slashes skipped", "", Value::date(kEmptyDate), ks({"031593"}),
             Value::date(date::from_ymd(1993, 3, 15)), "03/15/93"},
        Case{"date blanks = empty", "", Value::date(date::from_ymd(1993, 3, 15)), ks({key::kCtrlY, kEnter}),
             Value::date(kEmptyDate), "  /  /  "},
        Case{"number first digit empties", "9999999.99", k100, ks({"25", kEnter}), num(25, 10, 2), "     25.00"},
        Case{"number point", "9999999.99", k100, ks({"1.5", kEnter}), num(1.5, 10, 2), "      1.50"},
        Case{"number minus", "9999999.99", k100, ks({"-3", kEnter}), num(-3, 10, 2), "     -3.00"},
        Case{"number unchanged", "9999999.99", k100, ks({kEnter}), k100, "    100.00"},
        Case{"number 999999.999", "999999.999", num(100, 10, 3), ks({"12.25", kEnter}), num(12.25, 10, 3),
             "    12.250"},
        Case{"number without picture", "", num(7, 5, 0), ks({"42", kEnter}), num(42, 5, 0), "   42"},
        Case{"no more digits than places", "999", num(5, 3, 0), ks({"1234"}), num(123, 3, 0), "123"},
        Case{"number refuses letters", "999", num(5, 3, 0), ks({"a", kEnter}), num(5, 3, 0), "  5"},
        Case{"number point first", "9999999.99", k100, ks({".5", kEnter}), num(0.5, 10, 2), "      0.50"}));

// Keys inside a field, on "HELLO WORLD    " (15 wide, no picture).
struct EditCase {
  const char* what;
  Keys keys;
  std::string expected;
};

// Kept apart from PictureTable because these rows share one start value and vary only in their
// keys.
class FieldKeys : public ::testing::TestWithParam<EditCase> {};

// The value has eleven characters and four trailing blanks. The blanks leave room to insert, and
// they make End (after the D) differ from the field's last position.
TEST_P(FieldKeys, Edit) {
  const EditCase& c = GetParam();
  test::FormHarness h;
  h.add("V", Value::chr("HELLO WORLD    "), 0, 0);
  for (int k : c.keys) h.script().key(k);
  // Enter is added here for every row, so the table lists editing keys only.
  h.script().key(kEnter);
  h.run_read();
  EXPECT_EQ(h.vars["V"].text(), c.expected) << c.what;
}

// The width stays 15 throughout: a deletion brings blanks in on the right, and an insertion uses
// trailing blanks up. Inserting AB therefore leaves two of the four blanks. Ctrl-Right goes from
// position 0 to 6, where X replaces the W, and Ctrl-T at the start removes "HELLO " with its
// blank, leaving WORLD and ten blanks.
INSTANTIATE_TEST_SUITE_P(
    Section13, FieldKeys,
    ::testing::Values(
        EditCase{"typing overwrites", ks({"J"}), "JELLO WORLD    "},
        EditCase{"Del pulls the rest left", ks({key::kDel}), "ELLO WORLD     "},
        EditCase{"Backspace deletes left", ks({key::kRight, key::kRight, key::kBackspace}), "HLLO WORLD     "},
        EditCase{"Backspace at the start", ks({key::kBackspace}), "HELLO WORLD    "},
        EditCase{"End after the last non-blank", ks({key::kEnd, "!"}), "HELLO WORLD!   "},
        EditCase{"Home", ks({key::kEnd, key::kHome, "J"}), "JELLO WORLD    "},
        EditCase{"Left stops at the start", ks({key::kLeft, "J"}), "JELLO WORLD    "},
        EditCase{"Ctrl-Right next word", ks({key::kCtrlRight, "X"}), "HELLO XORLD    "},
        EditCase{"Ctrl-Left word start", ks({key::kEnd, key::kCtrlLeft, "X"}), "HELLO XORLD    "},
        EditCase{"Ctrl-Left twice", ks({key::kEnd, key::kCtrlLeft, key::kCtrlLeft, "X"}), "XELLO WORLD    "},
        EditCase{"Ctrl-Y to the end", ks({key::kCtrlRight, key::kCtrlY}), "HELLO          "},
        EditCase{"Ctrl-T word right", ks({key::kCtrlT}), "WORLD          "},
        EditCase{"Ins inserts", ks({key::kIns, "AB"}), "ABHELLO WORLD  "},
        EditCase{"Ins twice overwrites again", ks({key::kIns, key::kIns, "AB"}), "ABLLO WORLD    "}));

// With no trailing blank to give up, inserting X would push the E out of the field, so the key has
// to leave the value as it was.
TEST(GetsPicture, InsertIntoAFullFieldLosesNothing) {
  test::FormHarness h;
  h.add("V", Value::chr("ABCDE"), 0, 0);
  h.script().keys({key::kIns, 'X', key::kEnter});
  h.run_read();
  EXPECT_EQ(h.vars["V"].text(), "ABCDE");
  EXPECT_TRUE(h.gets.read_insert());  // the mode outlives the READ
}

TEST(GetsPicture, ScrollingFieldShowsAWindowAndKeepsTheWholeValue) {
  test::FormHarness h;
  h.screen.say(5, 30, "|");
  h.add("V", Value::chr(blanks(30)), 5, 10, "@S20");
  // The bar stands in column 30, the first cell after the window (10 + 20). It would be
  // overwritten if the field were painted at its full width of 30.
  EXPECT_EQ(h.screen.text(5, 10, 21), blanks(20) + "|");
  h.script().keys("ABCDEFGHIJKLMNOPQRSTUVWXY");
  // The check runs when the READ has used up the keys queued before it and waits for the next.
  // After 25 letters the cursor is at position 25 and needs the last cell, column 29, so the
  // window starts at 25 - 19 = 6, the letter G.
  h.script().at_wait([&] {
    EXPECT_EQ(h.term.text(5, 10, 21), "GHIJKLMNOPQRSTUVWXY |");
    EXPECT_EQ(h.term.cursor_col(), 29);
  });
  h.script().keys({key::kHome});
  h.script().at_wait([&] {
    EXPECT_EQ(h.term.text(5, 10, 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(h.term.cursor_col(), 10);
  });
  h.script().key(kEnter);
  h.run_read();
  EXPECT_EQ(h.vars["V"].text(), "ABCDEFGHIJKLMNOPQRSTUVWXY" + blanks(5));
}

// The first two positions of the template are literals, so editing starts at position 2. A window
// of two cells starting at 0 would hide it; it starts at 1 instead and shows "-a" with the cursor
// on the a.
TEST(GetsPicture, ScrollingFieldStartsWithTheFirstEditablePositionInView) {
  test::FormHarness h;
  h.add("V", Value::chr("--ab"), 0, 0, "@S2 --XX");
  h.script().at_wait([&] {
    EXPECT_EQ(h.term.text(0, 0, 2), "-a");
    EXPECT_EQ(h.term.cursor_col(), 1);
  });
  h.script().keys("yz");
  h.run_read();
  EXPECT_EQ(h.vars["V"].text(), "--yz");
}

TEST(GetsPicture, ImpossibleDateIsNotLeft) {
  test::FormHarness h;
  h.add("D", Value::date(kEmptyDate), 0, 0);
  // A second field gives Enter somewhere to go, so that staying on D can be told from leaving it.
  h.add("NEXT", Value::chr("x"), 1, 0);
  h.script().keys("023093");
  h.script().key(kEnter);
  h.script().at_wait([&] {
    EXPECT_EQ(h.gets.readvar(), "D");
    EXPECT_EQ(h.term.text(0, 0, 8), "02/30/93");
  });
  // Home and 03 replace only the month. The date becomes 03/30/93, which exists, and the same
  // Enter now moves on to NEXT.
  h.script().keys({key::kHome, '0', '3', key::kEnter});
  h.script().at_wait([&] { EXPECT_EQ(h.gets.readvar(), "NEXT"); });
  h.script().key(key::kPgDn);
  h.run_read();
  EXPECT_TRUE(same_value(h.vars["D"], Value::date(date::from_ymd(1993, 3, 30))));
}

// The picture covers three of eight characters. Only those are shown and edited, and "defgh" is
// joined on again when the value is stored. The field shows ABC although the variable still holds
// lower case at that point.
TEST(GetsPicture, TextLongerThanTemplateKeepsItsTail) {
  test::FormHarness h;
  h.add("V", Value::chr("abcdefgh"), 0, 0, "!!!");
  EXPECT_EQ(h.screen.text(0, 0, 4), "ABC ");
  h.script().keys("xyz");
  h.run_read();
  EXPECT_EQ(h.vars["V"].text(), "XYZdefgh");
}

// The harness sets the variable before it adds the field, so the error comes from the get list.
// The list must still be empty afterwards, with no half-made field left in it.
TEST(GetsPicture, AFieldOfNoEditableTypeIsATypeMismatch) {
  test::FormHarness h;
  try {
    h.add("A", Value::array(2), 0, 0);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch);
  }
  EXPECT_TRUE(h.gets.empty());
}

}  // namespace
}  // namespace kova
