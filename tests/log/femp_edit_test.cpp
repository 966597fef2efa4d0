#include "log/femp_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbchose_fixture.h"
#include "services/keys/key_codes.h"

namespace kova::test {
using namespace kova::key;
namespace {

class Fempedit : public ::testing::Test {
 protected:
  void SetUp() override {
    set_colour_variables(s.rt());
    s.make_table(
        "ITEMS.DBF",
        {{"ITEM", 'C', 12, 0},
         {"DESC", 'C', 30, 0},
         {"QTY", 'N', 6, 0},
         {"PRICE", 'N', 10, 2},
         {"NOTES", 'M', 10, 0},
         {"WHEN", 'D', 8, 0}},
        {{Value::chr("A-100"), Value::chr("Widget"), Value::num(5), Value::num(1.5), Value::memo("old memo"), {}}});
    s.use("ITEMS.DBF");
  }
  std::string text_of(const char* name) { return s.rt().eval(name).text(); }
  double number_of(const char* name) { return s.rt().eval(name).number(); }
  bool run_form() {
    return s.run([&] { shiplog::fempedit(s.rt()); });
  }

  Session s;
};

TEST_F(Fempedit, FormShowsLabelsAndInputsWithTheirPictures) {
  s.at_wait([&] {
    EXPECT_EQ(s.text(2, 5, 13), "ITEM:        ") << s.dump();
    EXPECT_EQ(s.text(2, 18, 12), "A-100       ");
    EXPECT_EQ(s.text(3, 5, 12), "DESC:       ");
    // Width 30 scrolls in 20 columns.
    EXPECT_EQ(s.text(3, 18, 21), "Widget               ");
    EXPECT_EQ(s.text(4, 18, 6), "     5");
    EXPECT_EQ(s.text(5, 18, 10), "      1.50");
    // The memo keeps its row but has neither label nor input.
    EXPECT_EQ(s.text(6, 0, 40), std::string(40, ' '));
    EXPECT_EQ(s.text(7, 5, 12), "WHEN:       ");
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 18);
  });
  s.key(kEsc);
  EXPECT_FALSE(run_form());
}

TEST_F(Fempedit, QueuedDownKeysStartFurtherDownAndPgDnWritesEverything) {
  s.rt().keys.keyboard(std::string(2, static_cast<char>(kDown)));
  s.at_wait([&] {
    EXPECT_EQ(s.cursor_row(), 4) << s.dump();
    // Meanwhile another station changes DESC: the form's copy is written over it.
    OtherStation other(s);
    ASSERT_TRUE(other.ws.use(s.dir().file("ITEMS.DBF")));
    other.ws.current().go_to(1);
    ASSERT_TRUE(other.ws.current().lock());
    other.ws.current().replace("DESC", Value::chr("Changed elsewhere"));
    other.ws.current().unlock();
  });
  s.keys("42");
  s.key(kPgDn);
  EXPECT_FALSE(run_form());
  s.rt().db.current().go_to(1);
  EXPECT_EQ(number_of("QTY"), 42);
  EXPECT_EQ(text_of("ITEM"), "A-100       ");
  EXPECT_EQ(text_of("DESC"), "Widget" + std::string(24, ' '));
  EXPECT_EQ(text_of("NOTES"), "old memo");
  // The record lock was let go at once.
  OtherStation after(s);
  ASSERT_TRUE(after.ws.use(s.dir().file("ITEMS.DBF")));
  after.ws.current().go_to(1);
  EXPECT_TRUE(after.ws.current().lock());
}

TEST_F(Fempedit, EscWritesNothingEvenFromFieldsAlreadyLeft) {
  s.keys("B-7");
  s.key(kEnter);
  s.keys("Gadget");
  s.key(kEsc);
  EXPECT_FALSE(run_form());
  s.rt().db.current().go_to(1);
  EXPECT_EQ(text_of("ITEM"), "A-100       ");
  EXPECT_EQ(text_of("DESC"), "Widget" + std::string(24, ' '));
}

TEST_F(Fempedit, ARefusedLockIsRetriedUntilTheOtherStationLetsGo) {
  OtherStation other(s);
  ASSERT_TRUE(other.ws.use(s.dir().file("ITEMS.DBF")));
  other.ws.current().go_to(1);
  ASSERT_TRUE(other.ws.current().lock());
  s.keys("Z-9");
  s.key(kPgDn);
  // The next look at the keyboard after PgDn is the lock's retry loop.
  bool waited = false;
  s.at_wait([&] {
    waited = true;
    other.ws.current().go_to(1);
    EXPECT_EQ(other.ws.current().table().get(0).text(), "A-100       ");
    other.ws.current().unlock();
  });
  EXPECT_FALSE(run_form());
  EXPECT_TRUE(waited);
  other.ws.current().go_to(1);
  EXPECT_EQ(other.ws.current().table().get(0).text(), "Z-9         ");
}

// A record of 45 text fields F1 to F45 holding v1 to v45.
void use_wide_table(Session& s) {
  set_colour_variables(s.rt());
  std::vector<FieldSpec> fields;
  Session::Row row;
  for (int i = 1; i <= 45; ++i) {
    fields.push_back({"F" + std::to_string(i), 'C', 4, 0});
    row.push_back(Value::chr("v" + std::to_string(i)));
  }
  s.make_table("WIDE.DBF", fields, {row});
  s.use("WIDE.DBF");
}

// The new log's 15 Down keys start on the 16th field; more go on into the right column.
TEST(FempeditWide, QueuedDownKeysPickTheStartField) {
  const struct { int downs, row, col; } cases[] = {{15, 17, 18}, {21, 2, 58}, {41, 22, 58}, {60, 22, 58}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.downs);
    Session s;
    use_wide_table(s);
    s.rt().keys.keyboard(std::string(static_cast<size_t>(c.downs), static_cast<char>(kDown)));
    s.at_wait([&] {
      EXPECT_EQ(s.cursor_row(), c.row) << s.dump();
      EXPECT_EQ(s.cursor_col(), c.col);
    });
    s.key(kEsc);
    EXPECT_FALSE(s.run([&] { shiplog::fempedit(s.rt()); }));
  }
}

TEST(FempeditWide, FortyFiveFieldsShowFortyTwoAndKeepTheRest) {
  Session s;
  use_wide_table(s);
  s.at_wait([&] {
    EXPECT_EQ(s.text(22, 5, 12), "F21:        ") << s.dump();
    EXPECT_EQ(s.text(2, 45, 17), "F22:         v22 ");
    EXPECT_EQ(s.text(22, 45, 17), "F42:         v42 ");
    EXPECT_EQ(s.dump().find("F43"), std::string::npos);
  });
  s.key(kPgDn);
  EXPECT_FALSE(s.run([&] { shiplog::fempedit(s.rt()); }));
  // Another station changes field 44 while nothing of ours holds a lock; field 44 is
  // not the form's, so a second PgDn leaves the change in place.
  OtherStation other(s);
  ASSERT_TRUE(other.ws.use(s.dir().file("WIDE.DBF")));
  other.ws.current().go_to(1);
  ASSERT_TRUE(other.ws.current().lock());
  other.ws.current().replace("F44", Value::chr("new"));
  other.ws.current().unlock();
  s.key(kPgDn);
  EXPECT_FALSE(s.run([&] { shiplog::fempedit(s.rt()); }));
  s.rt().db.current().go_to(1);
  EXPECT_EQ(s.rt().eval("F44").text(), "new ");
  EXPECT_EQ(s.rt().eval("F45").text(), "v45 ");
}

}  // namespace
}  // namespace kova::test
