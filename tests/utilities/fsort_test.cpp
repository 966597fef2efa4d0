// SORT DATABASE and INDEX A DATABASE: the name and key checks, the sorted table read
// back by an independent reader and the index by kovadb check.
#include <gtest/gtest.h>

#include "util_fixture.h"
#include "utilities/fsort.h"

namespace kova::test {
namespace {

class Sort : public UtilTest {};

TEST_F(Sort, RefusesTheSourceAnExistingFileAndKeysThatAreNoSingleField) {
  make_customer();
  s.make_table("TAKEN.DBF", {{"A", 'C', 3, 0}}, {});
  s.keys("customer");
  s.key(kEnter);
  s.at_wait([&] { EXPECT_EQ(text(18, 40, 8), "CUSTOMER") << s.dump(); });
  s.key(kEnter);  // the default, the source itself: refused
  s.key(kHome);
  s.keys("TAKEN   ");
  s.key(kEnter);  // an existing table: refused
  s.at_wait([&] { EXPECT_EQ(row(19).find("Enter the Key"), std::string::npos) << s.dump(); });
  s.key(kHome);
  s.keys("byname  ");
  s.key(kEnter);
  for (const char* key : {"NAME+CUSTNO", "NAME,COST", "NOTES", "NOSUCH", "THEDB"}) {
    s.key(kHome);
    s.keys(key);
    s.key(kEnter);
    s.at_wait([&, key] { EXPECT_EQ(text(19, 39, 12), std::string(12, ' ')) << key << s.dump(); });
  }
  s.key(kHome);
  s.keys("name");
  s.key(kEnter);
  ASSERT_TRUE(run([&] { utilities::fsort(s.rt()); })) << s.dump();
  EXPECT_EQ(records("BYNAME.DBF"), (std::vector<std::string>{"3.00|BROWN|300.00||", "*2.00|JONES|50.00||",
                                                             "1.00|SMITH|150.00|20200102|first"}));
  EXPECT_TRUE(heard(2323));
  if (!have_dbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
  EXPECT_EQ(dbfread(s.dir().file("BYNAME.DBF")),
            "3|BROWN|300.0|None|None\n1|SMITH|150.0|2020-01-02|first\n*2|JONES|50.0|None|None\n=0");
}

class Index : public UtilTest {};

TEST_F(Index, BuildsAnIndexOnAnyKeyAndReplacesAnOlderFileWhole) {
  make_customer();
  s.keys("customer");
  s.key(kEnter);
  s.at_wait([&] { EXPECT_EQ(text(17, 39, 12), "CUSTOMER.NTX") << s.dump(); });
  s.key(kHome);
  s.keys("bycost.txt  ");
  s.key(kEnter);  // another extension: refused without a word
  s.at_wait([&] { EXPECT_EQ(row(18).find("Enter the Key"), std::string::npos) << s.dump(); });
  s.key(kHome);
  s.keys("bycost      ");
  s.key(kEnter);  // no extension
  s.keys("cost > 'A'");
  s.key(kEnter);  // no expression: refused
  s.key(kHome);
  s.keys("-cost");
  s.key(kEnter);
  ASSERT_TRUE(run([&] { utilities::findex(s.rt()); })) << s.dump();
  EXPECT_EQ(names_in_order("CUSTOMER.DBF", "BYCOST.NTX"), (std::vector<std::string>{"BROWN", "SMITH", "JONES"}));
  EXPECT_EQ(kovadb(s, "check CUSTOMER.DBF BYCOST.NTX").substr(kovadb(s, "check CUSTOMER.DBF BYCOST.NTX").size() - 2),
            "=0");

  // The index of the table's own name, built again on another key.
  s.keys("customer");
  s.key(kEnter);
  s.key(kEnter);
  s.keys("str(custno,5)");
  s.key(kEnter);
  ASSERT_TRUE(run([&] { utilities::findex(s.rt()); })) << s.dump();
  EXPECT_EQ(names_in_order("CUSTOMER.DBF", "CUSTOMER.NTX"), (std::vector<std::string>{"SMITH", "JONES", "BROWN"}));
  EXPECT_FALSE(s.rt().files.file("CUSTOMER.$$$"));
  const std::string check = kovadb(s, "check CUSTOMER.DBF CUSTOMER.NTX");
  EXPECT_EQ(check.substr(check.size() - 2), "=0") << check;
}

TEST_F(Index, AKeyThatFailsLeavesTheOlderIndexAsItWas) {
  make_customer();
  const std::string before = kovadb(s, "check CUSTOMER.DBF CUSTOMER.NTX");
  s.keys("customer");
  s.key(kEnter);
  s.key(kEnter);
  s.keys("substr(name,1,val(str(custno))-2)");  // zero length on the first record
  s.key(kEnter);
  EXPECT_THROW(s.run([&] { utilities::findex(s.rt()); }), RuntimeError);
  s.rt().db.close_all();
  EXPECT_EQ(names_in_order("CUSTOMER.DBF", "CUSTOMER.NTX"), (std::vector<std::string>{"BROWN", "JONES", "SMITH"}));
  EXPECT_EQ(kovadb(s, "check CUSTOMER.DBF CUSTOMER.NTX"), before);
}

}  // namespace
}  // namespace kova::test
