// COPY (.DBF) TO and APPEND FROM: each kind, conditions, the existing-file question,
// the refused targets, and the files read back by an independent reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "services/value/text.h"
#include "util_fixture.h"
#include "utilities/fcopy2.h"

namespace kova::test {
namespace {

// Runs the copy and append utilities from scripted keys and compares the resulting files and
// screens with exact expected text. A test first queues its keys and its at_wait checks, then
// starts the utility, which consumes them in that order, so a check sees the screen as it stands
// between two keys. Tables are read back as joined field values, text files byte for byte, which
// makes line ends and the closing 0x1A part of the expectation. The keys must match the questions
// one for one, since a surplus key would answer the next question.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Copy : public UtilTest {
 protected:
  // Types the source, picks the kind (1 to 4), the target and the condition.
  void copy_keys(int kind, const std::string& target, const std::string& condition = "") {
    s.keys("customer");
    s.key(kEnter);
    // The first kind is already highlighted, so kind 3 takes two Rights.
    for (int i = 1; i < kind; ++i) s.key(kRight);
    s.key(kEnter);
    s.keys(target);
    s.key(kEnter);
    // Kind 4 copies no records and asks for no condition; an Enter sent here would go to whatever
    // reads keys next.
    if (kind != 4) {
      s.keys(condition);
      s.key(kEnter);
    }
  }
  bool copy() {
    return run([&] { utilities::fcopy2(s.rt()); });
  }
};

TEST_F(Copy, EachKindWritesItsFileAndATableKeepsTheDeletedMarks) {
  make_customer();
  copy_keys(1, "custcopy");
  s.at_wait([&] {
    EXPECT_EQ(text(20, 22, 27), "Number of records copied: 3") << s.dump();
    EXPECT_EQ(text(22, 5, 40), "Copy Records From CUSTOMER  To CUSTCOPY ");
  });
  s.key(' ');
  ASSERT_TRUE(copy()) << s.dump();
  // In the order of the index of the table's name, which the copy opens with it.
  EXPECT_EQ(records("CUSTCOPY.DBF"), (std::vector<std::string>{"3.00|BROWN|300.00||", "*2.00|JONES|50.00||",
                                                               "1.00|SMITH|150.00|20200102|first"}));

  // JONES at 50.00 fails the condition, leaving BROWN and SMITH.
  copy_keys(2, "cust.sdf", "COST > 100");
  ASSERT_TRUE(copy()) << s.dump();
  // The columns have fixed widths: 5 for the number, 20 for the name, 8 for the cost and 8 for the
  // date, 41 in all. BROWN's empty date is written as 8 blanks, and SMITH's memo text "first" has
  // no column.
  EXPECT_EQ(file_text(s.dir().file("CUST.SDF")),
            "    3BROWN                 300.00        \r\n    1SMITH                 150.0020200102\r\n\x1A");

  copy_keys(3, "custdel");
  ASSERT_TRUE(copy()) << s.dump();
  // Only text is quoted, an empty date leaves nothing after the last comma, and the memo is left
  // out. The deleted JONES is written like the others, with no mark. The name typed without an
  // extension became CUSTDEL.TXT.
  EXPECT_EQ(file_text(s.dir().file("CUSTDEL.TXT")),
            "3,\"BROWN\",300.00,\r\n2,\"JONES\",50.00,\r\n1,\"SMITH\",150.00,20200102\r\n\x1A");

  // The other way round: SDF of every record, DELIMITED of those meeting a condition
  // (a deleted record among them).
  copy_keys(2, "all.sdf");
  ASSERT_TRUE(copy()) << s.dump();
  const std::string all = file_text(s.dir().file("ALL.SDF"));
  // Three line ends mean that the deleted record was written too; the closing 0x1A adds none.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3);
  copy_keys(3, "cheap", "COST < 100");
  ASSERT_TRUE(copy()) << s.dump();
  EXPECT_EQ(file_text(s.dir().file("CHEAP.TXT")), "2,\"JONES\",50.00,\r\n\x1A");

  copy_keys(4, "empty");
  s.at_wait([&] { EXPECT_EQ(row(12).find("Enter Condition"), std::string::npos) << s.dump(); });
  ASSERT_TRUE(copy()) << s.dump();
  EXPECT_TRUE(records("EMPTY.DBF").empty());
  EXPECT_EQ(row(20).find("Number of records"), std::string::npos);

  // The skip leaves the test body here, so the checks that need no outside reader stand above it.
  if (!have_dbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
  // This reader lists the deleted record after the live ones, so JONES comes last here although it
  // is second in the file.
  EXPECT_EQ(dbfread(s.dir().file("CUSTCOPY.DBF")),
            "3|BROWN|300.0|None|None\n1|SMITH|150.0|2020-01-02|first\n*2|JONES|50.0|None|None\n=0");
  EXPECT_EQ(dbfread(s.dir().file("EMPTY.DBF")), "=0");
}

TEST_F(Copy, AnExistingTargetIsReplacedOnlyAfterYes) {
  make_customer();
  s.make_table("OLD.DBF", {{"A", 'C', 3, 0}}, {{Value::chr("old")}});
  // The refusal has to come first: after a yes the record "old" is gone and the other pass could
  // not find it.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    s.keys("customer");
    s.key(kEnter);
    s.key(kEnter);
    s.keys("old");
    s.key(kEnter);
    s.at_wait([&] { EXPECT_EQ(text(17, 17, 37), " FILE ALREADY EXISTS!   ERASE? (Y/N) ") << s.dump(); });
    // The question opens on yes, so a bare Enter erases and Right moves to no.
    if (!yes) s.key(kRight);
    s.key(kEnter);
    if (yes) {
      // The comparison goes by the length of the right side, so 'B' matches BROWN and one record
      // is copied.
      s.keys("NAME = 'B'");
      s.key(kEnter);
      s.at_wait([&] { EXPECT_EQ(text(20, 22, 27), "Number of records copied: 1") << s.dump(); });
      s.key(' ');
    }
    ASSERT_TRUE(copy()) << s.dump();
    EXPECT_EQ(records("OLD.DBF").size(), 1u);
    // Both outcomes leave one record, so its first characters decide: "3.0" from BROWN's number
    // 3.00, or the untouched "old".
    EXPECT_EQ(records("OLD.DBF")[0].substr(0, 3), yes ? "3.0" : "old");
  }
}

TEST_F(Copy, AnExistingTextFileNamedWithoutItsExtensionIsAskedAboutToo) {
  make_customer();
  // Each temporary stream closes at the end of its statement, so the files are complete before the
  // utility looks for them.
  for (const char* file : {"OUT.TXT", "DEL.TXT"}) std::ofstream(s.dir().file(file)) << "keep me\r\n";
  for (int kind : {2, 3}) {
    SCOPED_TRACE(kind);
    s.keys("customer");
    s.key(kEnter);
    for (int i = 1; i < kind; ++i) s.key(kRight);
    s.key(kEnter);
    s.keys(kind == 2 ? "out" : "del");
    s.key(kEnter);
    s.at_wait([&] { EXPECT_EQ(text(17, 17, 37), " FILE ALREADY EXISTS!   ERASE? (Y/N) ") << s.dump(); });
    s.key(kRight);
    s.key(kEnter);  // "N"
    ASSERT_TRUE(copy()) << s.dump();
  }
  EXPECT_EQ(file_text(s.dir().file("OUT.TXT")), "keep me\r\n");
  EXPECT_EQ(file_text(s.dir().file("DEL.TXT")), "keep me\r\n");
}

TEST_F(Copy, TheSourceItselfOrATableHeldElsewhereIsNoTarget) {
  make_customer();
  s.make_table("BUSY.DBF", {{"A", 'C', 3, 0}}, {{Value::chr("bsy")}});
  std::unique_ptr<table::Table> held;
  // The table stays open through the whole loop, playing the other station for the "busy" target.
  ASSERT_EQ(table::Table::open(s.rt().os.fs, s.clock(), s.dir().file("BUSY.DBF"), {}, held), table::OpenStatus::Ok);
  // The source's memo file is refused just like the source table, as writing to it would destroy
  // data still being read.
  for (const char* target : {"customer.dbf", "customer.dbt", "busy"}) {
    SCOPED_TRACE(target);
    s.keys("customer");
    s.key(kEnter);
    s.key(kEnter);
    s.keys(target);
    s.key(kEnter);
    s.script().pause_ms(100);
    s.at_wait([&] {
      EXPECT_EQ(row(24), std::string(target) == "busy"
                             ? "Someone in the file: BUSY.DBF !!!"
                             : "Can not COPY a DATABASE onto itself: " + text::upper(target) + " !!!")
          << s.dump();
    });
    ASSERT_TRUE(copy()) << s.dump();
  }
  // A pattern names no file to write: refused with the low double tone.
  s.keys("customer");
  s.key(kEnter);
  s.key(kEnter);
  s.keys("c*");
  s.key(kEnter);
  ASSERT_TRUE(copy()) << s.dump();
  EXPECT_TRUE(heard(4242));
  // CUSTOMER and BUSY are still the only tables, so neither the refusals nor the pattern created
  // one.
  EXPECT_EQ(s.rt().files.adir("*.DBF").size(), 2u);
  held.reset();
  EXPECT_EQ(records("BUSY.DBF"), (std::vector<std::string>{"bsy"}));
  EXPECT_EQ(records("CUSTOMER.DBF")[0], "1.00|SMITH|150.00|20200102|first");
}

class Append : public UtilTest {
 protected:
  // The order is the reverse of a copy: the receiving table comes first, then the kind, then the
  // source, and no condition follows.
  void append_keys(const std::string& into, int kind, const std::string& from) {
    s.keys(into);
    s.key(kEnter);
    for (int i = 1; i < kind; ++i) s.key(kRight);
    s.key(kEnter);
    s.keys(from);
    s.key(kEnter);
  }
  bool append() {
    return run([&] { utilities::fappend(s.rt()); });
  }
};

TEST_F(Append, RecordsOfATableGoIntoAnIndexedTableWithTheirMarks) {
  make_customer();
  // The fields stand in another order than in CUSTOMER, and EXTRA has no counterpart there, so the
  // values can only arrive correctly if matched by name.
  s.make_table("MORE.DBF", {{"NAME", 'C', 20, 0}, {"CUSTNO", 'N', 5, 0}, {"EXTRA", 'C', 2, 0}},
               {{Value::chr("ADAMS"), Value::num(7), Value::chr("x")}});
  append_keys("customer", 1, "more");
  s.at_wait([&] {
    EXPECT_EQ(text(15, 5, 50), "There Were 1 Records Appended Into CUSTOMER       ") << s.dump();
    EXPECT_EQ(text(6, 5, 36), "Append Data Into CUSTOMER From MORE ");
  });
  s.key(' ');
  ASSERT_TRUE(append()) << s.dump();
  // ADAMS leads in index order but is the fourth record in the file, which shows that the append
  // also updated the index.
  EXPECT_EQ(names_in_order("CUSTOMER.DBF", "CUSTOMER.NTX"),
            (std::vector<std::string>{"ADAMS", "BROWN", "JONES", "SMITH"}));
  // COST, the date and the memo are missing from the source and stay empty, the number showing as
  // 0.00.
  EXPECT_EQ(records("CUSTOMER.DBF")[3], "7.00|ADAMS|0.00||");
  EXPECT_EQ(
      kovadb(s, "check CUSTOMER.DBF CUSTOMER.NTX").substr(kovadb(s, "check CUSTOMER.DBF CUSTOMER.NTX").size() - 2),
      "=0");
}

TEST_F(Append, TextFilesAreAllOrNothing) {
  make_customer(false);
  struct Case {
    int kind;
    const char* file;
    const char* content;
    size_t added;
  };
  // GOOD ends in an empty date without a line end and still gives two records. In BADDATE the
  // first line is valid, yet the second line's date rejects both. In WIDE, 99999999 fills the 8
  // columns but does not fit a field of width 8 with two decimals, which leaves five digits before
  // the point.
  const Case cases[] = {
      {3, "GOOD.TXT", "8,\"KING \"K\"\",1.5,20210304\r\n9,\"LEE\",2,", 2},
      {3, "BADDATE.TXT", "8,\"KING\",1.5,20210304\r\n9,\"LEE\",2,2021XX04\r\n", 0},
      {2, "SDF.TXT", "    7SDF                     2.25        \r\n    6NOEND               12345.0020220101", 2},
      {2, "WIDE.TXT", "    8KING                    1.50        \r\n    9ZED                 99999999        ", 0},
  };
  // Counts on from the three starting records: 5 after GOOD, 5 after BADDATE, 7 after SDF and 7
  // after WIDE.
  size_t total = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(s.dir().file(c.file), std::ios::binary) << c.content;
    append_keys("customer", c.kind, c.file);
    s.at_wait([&] {
      EXPECT_EQ(text(15, 5, 12), "There Were " + std::to_string(c.added)) << s.dump();
      // Searching backwards from position 0 tests for a prefix; the message must appear exactly
      // when no record was added.
      EXPECT_EQ(row(24).rfind("Nothing appended", 0) == 0, c.added == 0) << s.dump();
    });
    s.key(' ');
    ASSERT_TRUE(append()) << s.dump();
    total += c.added;
    EXPECT_EQ(records("CUSTOMER.DBF").size(), total);
  }
  EXPECT_EQ(records("CUSTOMER.DBF")[3], "8.00|KING \"K\"|1.50|20210304|");
  // Index 5 follows directly on GOOD's two records at 3 and 4, so the rejected file between them
  // left nothing behind.
  EXPECT_EQ(records("CUSTOMER.DBF")[5], "7.00|SDF|2.25||");
  EXPECT_EQ(records("CUSTOMER.DBF")[6], "6.00|NOEND|12345.00|20220101|");  // no line end after the last
}

}  // namespace
}  // namespace kova::test
