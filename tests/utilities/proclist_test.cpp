// LIST FIELDS: the field chooser (all at once, or fields in the order chosen, a second
// choice refused with three tones), and the list on the screen with its pauses, on
// paper and in a ".TXT" file.
#include <gtest/gtest.h>

#include <fstream>

#include "util_fixture.h"
#include "utilities/proclist.h"

namespace kova::test {
namespace {

std::string fit_text(const std::string& t) { return t + std::string(20 - t.size(), ' '); }

class ListFields : public UtilTest {
 protected:
  void open(const std::string& filter = "") {
    s.keys("customer");
    s.key(kEnter);
    for (int i = 0; i < 4; ++i) s.key(' ');  // the four pauses of the field panel
    s.keys(filter);
    s.key(kEnter);
  }
  std::string read(const std::string& name) {
    std::ifstream in(s.dir().file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ListFields, AllFieldsFirstGoToAFileNamedWithTXT) {
  make_customer();
  open();
  s.key(kEnter);                     // ALL: the list at once
  s.keys({kRight, kRight, kEnter});  // FILE
  s.keys("custlist");
  s.key(kEnter);
  ASSERT_TRUE(run([&] { utilities::proclist(s.rt()); })) << s.dump();
  // In the order of the table's index; widths from the first record listed (a number
  // as wide as its text, a memo as long as its text, here none), so the last column's
  // heading is cut to nothing and a longer text runs on.
  EXPECT_EQ(read("CUSTLIST.TXT"),
            "RECNO()     CUSTN  NAME                  COST      SINCE     \r\n\r\n"
            "         3      3  BROWN                   300.00    /  /      \r\n"
            "         2      2  JONES                    50.00    /  /      \r\n"
            "         1      1  SMITH                   150.00  01/02/20  first  \r\n");
  EXPECT_FALSE(s.rt().db.used(1));
}

TEST_F(ListFields, AListFileNamedAsTheTableLeavesTheTableAlone) {
  make_customer();
  const std::string before = read("CUSTOMER.DBF");
  open();
  s.key(kEnter);
  s.keys({kRight, kRight, kEnter});
  s.keys("customer.dbf");
  s.key(kEnter);
  s.at_wait(
      [&] { EXPECT_EQ(row(24).rfind("Can not LIST into the DATABASE file: customer.dbf !!!", 0), 0u) << s.dump(); });
  s.key(' ');   // ends the message's wait
  s.key(kEsc);  // the name stays open for another one; Esc leaves
  ASSERT_TRUE(run([&] { utilities::proclist(s.rt()); })) << s.dump();
  EXPECT_EQ(read("CUSTOMER.DBF"), before) << s.dump();
  EXPECT_EQ(records("CUSTOMER.DBF").size(), 3u);
}

TEST_F(ListFields, FieldsComeInTheOrderChosenAndTheScreenPausesEvery22Lines) {
  make_customer();
  {
    table::Workspace& ws = s.rt().db;
    ws.select(40);
    s.use("CUSTOMER.DBF", "MORE");
    for (int i = 4; i <= 30; ++i) {
      ws.current().append_blank();
      ws.current().replace(
          {{"CUSTNO", Value::num(i)}, {"NAME", Value::chr("N" + std::to_string(i))}, {"COST", Value::num(i)}});
      ws.current().unlock();
    }
    ws.close_current();
    ws.select(1);
  }
  open("COST > 2");
  s.keys({kHome, kDown, kDown, kDown, kDown, kEnter});  // COST
  s.at_wait([&] { EXPECT_EQ(text(4, 30, 20), "COST                ") << s.dump(); });
  s.keys({kHome, kDown, kEnter});  // CUSTNO
  s.keys({kHome, kDown, kEnter});  // NAME (the Down passes CUSTNO, chosen)
  s.at_wait([&] { EXPECT_EQ(text(6, 30, 20), "NAME                ") << s.dump(); });
  s.key(kEsc);
  s.key(kEnter);  // SCREEN
  s.at_wait([&] {
    EXPECT_EQ(row(1), "COST      CUSTN  NAME") << s.dump();
    EXPECT_EQ(row(2), "  300.00      3  BROWN");
    EXPECT_EQ(row(3), "   50.00      2  JONES");
    EXPECT_EQ(row(23), "   29.00     29  N29");  // 22 records, then the pause
    EXPECT_NE(row(24).find("......PRESS ANY KEY TO CONTINUE......"), std::string::npos);
  });
  s.key(' ');
  s.at_wait([&] { EXPECT_NE(row(24).find("PRESS ANY KEY"), std::string::npos) << s.dump(); });  // the end
  s.key(' ');
  ASSERT_TRUE(run([&] { utilities::proclist(s.rt()); })) << s.dump();
}

TEST_F(ListFields, ASecondChoiceGetsThreeTonesAndEscWithNoneChosenListsNothing) {
  make_customer();
  open();
  s.keys({kDown, kEnter});  // RECNO()
  s.key(kEnter);            // on it again
  s.key(kEsc);
  s.key(kEsc);  // the output question abandoned
  ASSERT_TRUE(run([&] { utilities::proclist(s.rt()); })) << s.dump();
  EXPECT_TRUE(heard(212) && heard(722) && heard(1212));
  open();
  s.key(kEsc);
  ASSERT_TRUE(run([&] { utilities::proclist(s.rt()); })) << s.dump();
}

TEST_F(ListFields, TheBoxOfChosenFieldsScrollsPastEighteen) {
  std::vector<FieldSpec> fields;
  for (int i = 1; i <= 20; ++i) fields.push_back({"F" + std::string(i < 10 ? "0" : "") + std::to_string(i), 'C', 2, 0});
  s.make_table("WIDE.DBF", fields, {});
  s.keys("wide");
  s.key(kEnter);
  for (int i = 0; i < 8; ++i) s.key(' ');                // the field panel's pauses
  s.key(kEnter);                                         // no condition
  s.keys({kDown, kEnter});                               // RECNO()
  for (int i = 0; i < 19; ++i) s.keys({kDown, kEnter});  // F01 to F19: twenty chosen
  s.at_wait([&] {
    EXPECT_EQ(text(4, 30, 20), fit_text("F02")) << s.dump();
    EXPECT_EQ(text(20, 30, 20), fit_text("F18"));
    EXPECT_EQ(text(21, 30, 20), fit_text("F19"));
  });
  s.key(kEsc);
  s.key(kEsc);
  ASSERT_TRUE(run([&] { utilities::proclist(s.rt()); })) << s.dump();
}

}  // namespace
}  // namespace kova::test
