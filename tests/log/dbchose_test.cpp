#include "log/dbchose.h"

#include <gtest/gtest.h>

#include <string>

#include "dbchose_fixture.h"

namespace kova::test {
namespace {

class Choosers : public CustomerTable {
 protected:
  // The chooser as the log opens it: DBEDIT over the current area with the handler.
  bool browse(int (*handler)(Runtime&, int, int)) {
    Runtime& rt = s.rt();
    return s.run([&] {
      rt.dbedit(2, 1, 20, 78, {}, [&rt, handler](int mode, int column) { return handler(rt, mode, column); });
    });
  }
};

TEST_F(Choosers, EnterChoosesTheRecordUnderThePointerAndEscNothing) {
  make_sample_customers();
  area().go_top();
  s.key(kDown);
  s.key(kEnter);
  EXPECT_FALSE(browse(shiplog::dbchose));
  EXPECT_EQ(s.rt().keys.lastkey(), kEnter);
  EXPECT_EQ(number("CUSTOMER"), 2);

  s.key(kEsc);
  EXPECT_FALSE(browse(shiplog::dbchosez));
  EXPECT_EQ(s.rt().keys.lastkey(), kEsc);
}

TEST_F(Choosers, IdleModeUnbindsUpAndDownAndShowsTheStatusLine) {
  make_sample_customers();
  s.rt().keys.set_key(kDown, [](const std::string&, int, const std::string&) {});
  s.rt().keys.set_key(5, [](const std::string&, int, const std::string&) {});
  area().go_to(3);
  EXPECT_EQ(shiplog::dbchose(s.rt(), 0, 1), 1);
  EXPECT_FALSE(s.rt().keys.is_bound(kDown));
  EXPECT_FALSE(s.rt().keys.is_bound(5));
  EXPECT_EQ(s.rt().screen.text(24, 58, 3), "3/4");
}

TEST_F(Choosers, TypedCharacterAndFKeysSearchInsideTheChooser) {
  make_sample_customers();
  area().set_order(2);
  area().go_top();
  // "S" types into the search box of the name order; Enter there finds Smith, Enter
  // again chooses it.
  s.keys("S");
  s.at_wait([&] { EXPECT_EQ(s.text(15, 12, 14), "Enter NAME:  S") << s.dump(); });
  s.key(kEnter);
  s.key(kEnter);
  EXPECT_FALSE(browse(shiplog::dbchose));
  EXPECT_EQ(number("CUSTOMER"), 2);

  s.key(kF7);
  s.keys("4321");
  s.key(kEnter);
  s.key(kEnter);
  EXPECT_FALSE(browse(shiplog::dbchosez));
  EXPECT_EQ(area().index_order(), 3);
  EXPECT_EQ(number("CUSTOMER"), 3);
}

TEST_F(Choosers, CtrlNInAnEmptyCustomerTableAddsCustomerOne) {
  make_customers({});
  open_customers();
  s.key(kCtrlN);
  s.at_wait([&] {
    EXPECT_EQ(s.row_text(1).find("[ NEW CUSTOMER - FULL SCREEN EDIT ]"), 22u) << s.dump();
    EXPECT_EQ(s.text(24, 0, 42), "Esc (Exit/Abort)   PgUp/PgDn (Save & Exit)");
    // The queued Down key puts the cursor on NAME, the second field.
    EXPECT_EQ(s.cursor_row(), 3);
    EXPECT_EQ(s.cursor_col(), 18);
    EXPECT_EQ(s.text(2, 18, 6), "     1");
  });
  s.keys("Acme Freight");
  s.key(kPgDn);
  s.key(kEnter);
  EXPECT_FALSE(browse(shiplog::dbchosez));
  EXPECT_EQ(area().lastrec(), 1u);
  EXPECT_EQ(number("CUSTOMER"), 1);
  EXPECT_EQ(field("NAME"), "Acme Freight        ");
  EXPECT_EQ(s.rt().eval("DTOS(DATE)").text(), "20240315");
  EXPECT_EQ(area().index_order(), 1);
}

TEST_F(Choosers, NewCustomerLeftWithEscKeepsNumberAndDateOnly) {
  make_sample_customers();
  area().set_order(2);
  s.key(kCtrlN);
  s.keys("Half Typed");
  s.key(kEsc);
  s.key(kEnter);
  EXPECT_FALSE(browse(shiplog::dbchosez));
  // Numbered above the highest (10), whatever the order in use was; chosen by Enter.
  EXPECT_EQ(number("CUSTOMER"), 11);
  EXPECT_EQ(field("NAME"), std::string(20, ' '));
  EXPECT_EQ(s.rt().eval("DTOS(DATE)").text(), "20240315");
}

// The first run's sample customer 999999 leaves no room above it: Ctrl-N takes the
// lowest number not in use and the form opens on it, with no error window.
TEST_F(Choosers, CtrlNAboveTheLastNumberTakesTheLowestFreeOne) {
  make_customers({
      {Value::num(999999), Value::chr("Sample"), {}, {}, Value::logic(true)},
      {Value::num(1), Value::chr("Brown Ltd"), {}, {}, Value::logic(true)},
      {Value::num(2), Value::chr("Smith & Co"), {}, {}, Value::logic(true)},
      {Value::num(4), Value::chr("Able Supply"), {}, {}, Value::logic(true)},
  });
  open_customers();
  s.key(kCtrlN);
  s.at_wait([&] {
    EXPECT_EQ(s.row_text(1).find("[ NEW CUSTOMER - FULL SCREEN EDIT ]"), 22u) << s.dump();
    EXPECT_EQ(s.text(2, 18, 6), "     3");
  });
  s.keys("Third");
  s.key(kPgDn);
  s.key(kEnter);
  EXPECT_FALSE(browse(shiplog::dbchosez)) << s.dump();
  EXPECT_EQ(area().lastrec(), 5u);
  EXPECT_EQ(number("CUSTOMER"), 3);
  EXPECT_EQ(field("NAME"), "Third               ");
}

// Every number the field can hold is taken: the chooser says so in its search box, with
// its refusal tone, adds nothing and stays open on the same customer.
TEST_F(Choosers, CtrlNWithNoNumberLeftSaysSoAndStaysInTheChooser) {
  std::vector<Session::Row> rows;
  for (int n = 1; n <= 9; ++n) rows.push_back({Value::num(n), Value::chr("Customer"), {}, {}, Value::logic(true)});
  s.make_table("CUSTOMER.DBF",
               {{"CUSTOMER", 'N', 1, 0},
                {"NAME", 'C', 20, 0},
                {"PHONE", 'C', 14, 0},
                {"DATE", 'D', 8, 0},
                {"ACTIVE", 'L', 1, 0}},
               rows);
  s.use("CUSTOMER.DBF", "A");
  area().index_on("CUSTOMER", s.dir().file("CUSTOMER.NTX"), false);
  area().go_to(5);
  s.key(kCtrlN);
  s.at_wait([&] {
    EXPECT_EQ(s.text(15, 12, 40), "SORRY, EVERY CUSTOMER NUMBER IS IN USE! ") << s.dump();
    EXPECT_EQ(s.text(16, 62, 7), "KELDWIN");
    EXPECT_EQ(s.tones().recent().back().frequency, 3223);
  });
  s.keys(" ");  // ends the message early
  s.key(kEnter);
  EXPECT_FALSE(browse(shiplog::dbchosez)) << s.dump();
  EXPECT_EQ(s.rt().keys.lastkey(), kEnter);
  EXPECT_EQ(area().lastrec(), 9u);
  EXPECT_EQ(number("CUSTOMER"), 5);
  EXPECT_EQ(s.row_text(15).find("SORRY"), std::string::npos) << s.dump();
}

// Two stations adding customers: the other one adds while we wait for the file lock.
TEST_F(Choosers, TwoStationsAddingCustomersGetDifferentNumbers) {
  make_sample_customers();
  OtherStation other(s);
  table::UseOptions o;
  o.indexes = {s.dir().file("CUSTOMER.NTX")};
  ASSERT_TRUE(other.ws.use(s.dir().file("CUSTOMER.DBF"), o));
  table::Area& theirs = other.ws.current();
  ASSERT_TRUE(theirs.flock());
  s.at_wait([&] {
    ASSERT_TRUE(theirs.append_blank());
    theirs.replace("CUSTOMER", Value::num(11, 6, 0));
    theirs.unlock();
  });
  s.script().pause_ms(1001);  // the wait between two attempts takes no key of ours
  s.key(kPgDn);
  s.key(kEnter);
  EXPECT_FALSE(s.run([&] { shiplog::add_customer(s.rt()); })) << s.dump();
  EXPECT_EQ(number("CUSTOMER"), 12);
}

}  // namespace
}  // namespace kova::test
