// READ: moving between fields, the keys that end it, Esc, VALID and RANGE, UPDATED,
// READVAR, SET KEY procedures during the READ, CLEAR GETS from one, and the forms of
// the program (login password, the record editor's queued Down keys).
#include "services/forms/read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gets_fixture.h"
#include "services/forms/gets_buffer.h"
#include "services/keys/key_codes.h"
#include "services/value/date.h"
#include "services/value/error.h"

namespace kova {
namespace {

// Runs READ over small forms from a key script and compares the stored variables, the screen and
// the result. A test sets variables, adds their fields to the list, and queues keys and
// checkpoints before run_read plays them. Typed text is held by the field until it is left or the
// READ ends, and only then reaches the variable, so many tests compare what the terminal shows
// with what is stored. READ empties the field list when it finishes, so a second READ needs its
// fields added again.
struct ReadTest : ::testing::Test {
  test::FormHarness h;
  // Each value is three characters wide, so a third typed character fills the field and moves on
  // without Enter.
  void three_fields() {
    h.add("A", Value::chr("aaa"), 2, 10);
    h.add("B", Value::chr("bbb"), 3, 10);
    h.add("C", Value::chr("ccc"), 4, 10);
  }
  // The name is captured by value because the check runs during run_read, when the caller's
  // argument may be gone.
  void expect_in(const std::string& name) {
    h.script().at_wait([this, name] { EXPECT_EQ(h.gets.readvar(), name); });
  }
};

TEST_F(ReadTest, ReadWithoutFieldsReturnsAtOnce) {
  const ReadResult r = h.run_read();
  EXPECT_FALSE(r.updated);
  EXPECT_FALSE(h.gets.updated());
}

TEST_F(ReadTest, UpDownEnterAndCtrlHomeMoveBetweenFields) {
  three_fields();
  expect_in("A");
  h.script().key(key::kDown);
  expect_in("B");
  h.script().key(key::kUp);
  expect_in("A");
  h.script().key(key::kUp);  // nothing above the first field
  expect_in("A");
  h.script().keys({key::kDown, key::kDown});
  expect_in("C");
  h.script().key(key::kDown);  // nothing below the last: it stays
  expect_in("C");
  h.script().key(key::kCtrlHome);
  expect_in("A");
  // Two Enters lead from A to C; the third, on the last field, ends the READ, whereas Down there
  // did not.
  h.script().keys({key::kEnter, key::kEnter});
  expect_in("C");
  h.script().key(key::kEnter);
  const ReadResult r = h.run_read();
  EXPECT_EQ(r.last_key, key::kEnter);
  EXPECT_EQ(h.keys.lastkey(), key::kEnter);
  EXPECT_FALSE(r.updated);
  EXPECT_TRUE(h.gets.empty());
  EXPECT_EQ(h.gets.readvar(), "");
}

TEST_F(ReadTest, EndingKeysKeepTheFieldInHand) {
  for (int end : {key::kPgDn, key::kPgUp, key::kCtrlEnd}) {
    // Each ending key gets a harness of its own, so values and keys of one pass cannot leak into
    // the next.
    test::FormHarness t;
    t.add("A", Value::chr("aaa"), 2, 10);
    t.add("B", Value::chr("bbb"), 3, 10);
    t.script().keys({'x', key::kEnter, 'y', end});
    const ReadResult r = t.run_read();
    EXPECT_EQ(r.last_key, end);
    EXPECT_FALSE(r.escaped);
    EXPECT_TRUE(r.updated);
    EXPECT_EQ(t.vars["A"].text(), "xaa");
    EXPECT_EQ(t.vars["B"].text(), "ybb") << end;
  }
}

TEST_F(ReadTest, EscKeepsFieldsAlreadyLeftAndDropsTheOneInHand) {
  three_fields();
  h.script().keys({'x', key::kEnter, 'y'});
  // The typed y is on the terminal before Esc, which proves that the later "bbb" is a restored
  // value and not an entry that never arrived.
  h.script().at_wait([&] { EXPECT_EQ(h.term.text(3, 10, 3), "ybb"); });
  h.script().key(key::kEsc);
  const ReadResult r = h.run_read();
  EXPECT_TRUE(r.escaped);
  EXPECT_EQ(r.last_key, key::kEsc);
  EXPECT_EQ(h.vars["A"].text(), "xaa");
  EXPECT_EQ(h.vars["B"].text(), "bbb");
  EXPECT_EQ(h.screen.text(3, 10, 3), "bbb");  // the field shows its value again
  // The change counted here is that of A, stored when Enter left it; the dropped y in B adds
  // nothing.
  EXPECT_TRUE(r.updated);
}

TEST_F(ReadTest, AScrolledFieldShowsFromItsStartOnceLeft) {
  // An @S5 window over ten characters: typing near the end scrolls it to the tail.
  for (int leave : {key::kEnter, key::kEsc, key::kCtrlEnd}) {
    test::FormHarness t;
    t.add("A", Value::chr("abcdefghij"), 2, 10, "@S5");
    t.add("B", Value::chr("b"), 3, 10);
    // End goes to the j and Left to the i, which Z overwrites: the value becomes "abcdefghZj" and
    // the window shows its last five characters.
    t.script().keys({key::kEnd, key::kLeft, 'Z'});
    t.script().at_wait([&] { EXPECT_EQ(t.screen.text(2, 10, 5), "fghZj"); });
    t.script().keys({leave});
    // Enter only moves on to B, so another key is needed to end the READ; the other two keys end
    // it themselves.
    if (leave == key::kEnter) t.script().key(key::kEsc);
    t.run_read();
    EXPECT_EQ(t.screen.text(2, 10, 5), "abcde") << leave;
    EXPECT_EQ(t.vars["A"].text(), leave == key::kEsc ? "abcdefghij" : "abcdefghZj") << leave;
  }
}

TEST_F(ReadTest, UpdatedOnlyWhenAStoredFieldChanged) {
  h.add("A", Value::chr("aaa"), 2, 10);
  h.script().keys({'x', key::kEsc});
  EXPECT_FALSE(h.run_read().updated);
  // The first READ emptied the list, so the field is added again. The same x now counts as a
  // change because Enter stores it.
  h.add("A", Value::chr("aaa"), 2, 10);
  h.script().keys({'x', key::kEnter});
  EXPECT_TRUE(h.run_read().updated);
  EXPECT_TRUE(h.gets.updated());
}

TEST_F(ReadTest, ValidFalseOrNotLogicalKeepsTheCursorUntilEsc) {
  h.add("A", Value::chr("aaa"), 2, 10);
  h.add("B", Value::chr("bbb"), 3, 10);
  int calls = 0;
  // The fields were added without a VALID, so the list is taken out, changed and added back in the
  // same order.
  std::vector<Get> list = h.gets.take();
  list[0].valid = [&]() -> Value {
    ++calls;
    if (calls == 1) return Value::chr("T");  // not a logical: false
    // The second call, from PgDn, still finds "aaa" and refuses; the third finds "ok " and lets
    // the cursor go on. Esc makes no fourth call, hence the count of 3.
    return Value::logic(h.vars["A"].text() == "ok ");
  };
  for (auto& g : list) h.gets.add(h.screen, std::move(g));
  h.script().key(key::kEnter);
  expect_in("A");
  h.script().key(key::kPgDn);  // tested on PgDn too
  expect_in("A");
  h.script().keys("ok ");  // fills the field; the VALID sees the stored value
  expect_in("B");
  h.script().keys({key::kUp, 'n', key::kEsc});  // Esc leaves whatever VALID says
  const ReadResult r = h.run_read();
  EXPECT_TRUE(r.escaped);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(h.vars["A"].text(), "ok ");
}

TEST_F(ReadTest, AValidThatRewritesItsVariableShowsTheNewValue) {
  h.add("K", Value::chr("abc"), 2, 10);
  std::vector<Get> list = h.gets.take();
  int calls = 0;
  list[0].valid = [&]() -> Value {
    // Refused: the entry is cleared; then accepted with a name filled in.
    h.vars["K"] = Value::chr(++calls == 1 ? "   " : "XYZ");
    // The counter was already raised above, so the first call gives 1 > 1, false, and the second 2
    // > 1, true.
    return Value::logic(calls > 1);
  };
  for (auto& g : list) h.gets.add(h.screen, std::move(g));
  h.script().key(key::kEnter);
  h.script().at_wait([&] { EXPECT_EQ(h.screen.text(2, 10, 3), "   "); });
  h.script().key(key::kEnter);
  h.run_read();
  // The value written by the VALID must also be drawn when that same Enter ends the READ.
  EXPECT_EQ(h.screen.text(2, 10, 3), "XYZ");
  EXPECT_EQ(h.vars["K"].text(), "XYZ");
}

TEST_F(ReadTest, RangeRefusesAChangedValueOutside) {
  h.vars["N"] = Value::num(50, 3, 0);  // out of range at the start: not tested unchanged
  Get g = h.get("N", 1, 1);
  g.range = std::make_pair(Value::num(1, 3, 0), Value::num(10, 3, 0));
  h.gets.add(h.screen, g);
  h.add("M", Value::chr("m"), 2, 1);
  h.script().key(key::kEnter);
  expect_in("M");
  h.script().key(key::kUp);
  // Now the value has changed, so the range of 1 to 10 is tested and 20 is refused; Home and
  // Ctrl-Y then clear the field for the 7.
  h.script().keys({'2', '0', key::kEnter});
  expect_in("N");
  h.script().keys({key::kHome, key::kCtrlY, '7', key::kEnter});
  expect_in("M");
  h.script().key(key::kPgDn);
  h.run_read();
  EXPECT_EQ(h.vars["N"].number(), 7);
}

TEST_F(ReadTest, DateRange) {
  h.vars["D"] = Value::date(kEmptyDate);
  Get g = h.get("D", 1, 1);
  g.range = std::make_pair(Value::date(date::from_ymd(1993, 1, 1)), Value::date(date::from_ymd(1993, 12, 31)));
  h.gets.add(h.screen, g);
  // Six digits fill the date and so trigger the test without Enter. 1994 lies past the upper limit
  // and is refused; the second entry equals the lower limit, which shows that the limits
  // themselves are allowed.
  h.script().keys("010194");
  expect_in("D");
  h.script().keys({key::kHome});
  h.script().keys("010193");
  h.run_read();
  EXPECT_EQ(h.vars["D"].day(), date::from_ymd(1993, 1, 1));
}

TEST_F(ReadTest, FieldsShowInTheEnhancedColourAndTheCursorIsRestored) {
  // The second pair puts white on white, attribute 0x77, so the typed password cannot be read on
  // the screen although its characters are in the cells.
  h.screen.setcolor("W+/N,W/W");
  h.screen.set_cursor(false);
  h.vars["THEUSER"] = Value::chr("       ");
  h.gets.add_after_say(h.screen, "Enter Your Password:", h.get("THEUSER", 14, 5));
  // The label takes columns 5 to 24 and one blank follows at 25, so the field starts at 26; two
  // typed characters bring the cursor to 28.
  EXPECT_EQ(h.screen.text(14, 5, 20), "Enter Your Password:");
  EXPECT_EQ(h.screen.cell(14, 5).attr, 0x0F);
  EXPECT_EQ(h.screen.cell(14, 26).attr, 0x77);
  EXPECT_EQ(h.screen.cell(14, 25).ch, ' ');
  h.script().at_wait([&] {
    EXPECT_TRUE(h.term.cursor_visible());
    EXPECT_EQ(h.term.cursor_row(), 14);
    EXPECT_EQ(h.term.cursor_col(), 26);
  });
  h.script().keys("ab");
  h.script().at_wait([&] { EXPECT_EQ(h.term.cursor_col(), 28); });
  h.script().key(key::kEnter);
  h.run_read();
  EXPECT_FALSE(h.screen.cursor_on());
}

// The login: 7 characters fill the password field, which ends the READ.
TEST_F(ReadTest, PasswordFieldFilledEndsTheReadAndWrongOnesStay) {
  h.vars["THEUSER"] = Value::chr("       ");
  Get g = h.get("THEUSER", 14, 5);
  g.valid = [&] { return Value::logic(h.vars["THEUSER"].text() == "SECRET1"); };
  h.gets.add(h.screen, g);
  h.script().key(key::kEnter);  // empty: refused
  expect_in("THEUSER");
  h.script().keys("WRONGPW");
  h.script().at_wait([&] {
    EXPECT_EQ(h.term.text(14, 5, 8), "WRONGPW ");
    EXPECT_EQ(h.term.cursor_col(), 11);  // on the last position
  });
  // After a refusal the cursor rests on the last position, so the old entry has to be cleared from
  // the start before seven new characters fit.
  h.script().keys({key::kHome, key::kCtrlY});
  h.script().keys("SECRET1");
  const ReadResult r = h.run_read();
  // The character that fills the only field ends the READ, so it is the last key and no Enter is
  // involved.
  EXPECT_EQ(r.last_key, '1');
  EXPECT_EQ(h.vars["THEUSER"].text(), "SECRET1");
}

// The record editor: Down keys queued before the READ start it further down.
TEST_F(ReadTest, QueuedDownKeysMoveTheStartField) {
  three_fields();
  // Byte 0x18 is 24, the code of the Down key. Queued keys are read before scripted ones, so the
  // cursor is on C when the script's first key arrives.
  h.keys.keyboard("\x18\x18");
  expect_in("C");
  // 23 is the code of Ctrl-W; it ends the READ and stores the field in hand.
  h.script().keys({'z', 23});
  h.run_read();
  EXPECT_EQ(h.vars["C"].text(), "zcc");
  EXPECT_EQ(h.vars["A"].text(), "aaa");
}

// A record form: labels, fields of each type with the editor's pictures, a start two
// fields down, and Ctrl-W keeping every change.
TEST_F(ReadTest, RecordFormWithPictures) {
  h.vars["NAME"] = Value::chr("SMITH       ");
  h.vars["GL_ENTRY"] = Value::chr("12345-678901");
  h.vars["PRICE"] = Value::num(100, 10, 2);
  h.vars["SHIPPED"] = Value::date(date::from_ymd(1993, 3, 15));
  h.vars["PAID"] = Value::logic(false);
  const char* names[] = {"NAME", "GL_ENTRY", "PRICE", "SHIPPED", "PAID"};
  const char* pictures[] = {"@KS12", "XXXXX-XXXXXX", "9999999.99", "", ""};
  for (int i = 0; i < 5; ++i) {
    std::string label = std::string(names[i]) + ": ";
    // Labels are padded to 12 characters and one blank follows, so each field starts at column 5 +
    // 12 + 1 = 18.
    label.resize(12, ' ');
    h.gets.add_after_say(h.screen, label, h.get(names[i], 2 + i, 5, pictures[i]));
  }
  EXPECT_EQ(h.screen.text(4, 5, 23), "PRICE:      " + std::string(" ") + "    100.00");
  h.keys.keyboard("\x18\x18");
  expect_in("PRICE");
  h.script().keys("12.5");
  h.script().key(key::kUp);
  h.script().at_wait([&] { EXPECT_EQ(h.term.text(4, 18, 10), "     12.50"); });
  // The dash of the picture is not typed: eleven characters fill the twelve positions and give
  // "ABCDE-FGHIJK".
  h.script().keys("ABCDEFGHIJK");  // fills GL_ENTRY and moves on to PRICE
  expect_in("PRICE");
  h.script().keys({key::kDown, key::kRight, key::kRight});  // over the slash to the day
  // Only the day is overwritten, so March 15 becomes March 1 with month and year kept.
  h.script().keys("01");
  h.script().key(key::kDown);
  h.script().keys("y");  // fills the last field: the READ ends
  const ReadResult r = h.run_read("FEMPEDIT");
  EXPECT_EQ(r.last_key, 'y');
  EXPECT_EQ(h.vars["NAME"].text(), "SMITH       ");
  EXPECT_EQ(h.vars["GL_ENTRY"].text(), "ABCDE-FGHIJK");
  EXPECT_EQ(h.vars["PRICE"].number(), 12.5);
  EXPECT_EQ(h.vars["SHIPPED"].day(), date::from_ymd(1993, 3, 1));
  EXPECT_TRUE(h.vars["PAID"].truth());
  // The y is stored as true and shown as T once the field is done.
  EXPECT_EQ(h.screen.text(6, 18, 1), "T");
}

TEST_F(ReadTest, SetKeyProcedureSeesTheCallerAndTheFieldWithItsTypedValue) {
  three_fields();
  std::vector<std::string> seen;
  h.keys.set_key(key::kF1, [&](const std::string& proc, int line, const std::string& var) {
    seen.push_back(proc + ":" + std::to_string(line) + ":" + var + ":" + h.gets.readvar() + ":" + h.vars[var].text());
    h.screen.say(2, 10, "###");  // draws over the field
  });
  h.script().keys({key::kDown, 'q', key::kF1});
  // READ does not repaint field A after the procedure, so "###" stays. The cursor returns to
  // column 11, just behind the q, and the r therefore lands on the second character.
  h.script().at_wait([&] {
    EXPECT_EQ(h.term.text(2, 10, 3), "###");
    EXPECT_EQ(h.term.text(3, 10, 3), "qbb");
    EXPECT_EQ(h.term.cursor_col(), 11);
  });
  h.script().keys({'r', key::kPgDn});
  h.run_read("FEMPEDIT");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "FEMPEDIT:0:B:B:qbb");
  EXPECT_EQ(h.vars["B"].text(), "qrb");
}

TEST_F(ReadTest, ClearGetsFromASetKeyProcedureEndsTheRead) {
  three_fields();
  // The binding takes the place of Up's usual move to the field above.
  h.keys.set_key(key::kUp, [&](const std::string&, int, const std::string&) { h.gets.clear_gets(); });
  h.script().keys({key::kEnter, 'x', key::kUp});
  h.script().keys("never read");
  const ReadResult r = h.run_read("BROWSE");
  EXPECT_EQ(r.last_key, key::kUp);
  EXPECT_FALSE(r.escaped);
  EXPECT_TRUE(r.updated);
  EXPECT_EQ(h.vars["B"].text(), "xbb");  // stored before the procedure ran
  EXPECT_EQ(h.keys.inkey(), 'n');        // the keys after it wait for the caller
  EXPECT_TRUE(h.gets.empty());
}

TEST_F(ReadTest, AValidThatThrowsStillRestoresTheCursor) {
  h.screen.set_cursor(false);
  h.vars["A"] = Value::chr("a");
  Get g = h.get("A", 0, 0);
  g.valid = []() -> Value { throw RuntimeError(ErrorKind::ExpressionError); };
  h.gets.add(h.screen, g);
  h.script().key(key::kEnter);
  // The exception passes through READ to the caller, and on the way out the cursor setting and
  // READVAR must be put back as after a normal end.
  EXPECT_THROW(h.run_read(), RuntimeError);
  EXPECT_FALSE(h.screen.cursor_on());
  EXPECT_EQ(h.gets.readvar(), "");
}

}  // namespace
}  // namespace kova
