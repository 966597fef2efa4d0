// COPY TO a table and COPY STRUCTURE: field lists, FOR and WHILE, deleted marks and
// memo texts kept, the area's filter, SET DELETED and order honoured, a failed copy
// leaving an earlier target whole, and the new tables as dbfread reads them.
#include "copy_fixture.h"
#include "services/table/copy.h"

namespace kova::table::test {
namespace {

class CopyToTable : public CopyTest {
 protected:
  void SetUp() override {
    make("M.DBF", {{"NAME", 'C', 6, 0}, {"NOTE", 'M', 10, 0}, {"N", 'N', 4, 1}},
         {{c("Ann"), Value::memo("first\r\nnote"), n(1.25)},
          {c("Bob"), Value(), n(-3)},
          {c("Cy"), Value::memo(std::string(700, 'x')), n(7)}});
    ASSERT_TRUE(ws.use(path("M")));
    ws.current().go_to(2);
    ASSERT_TRUE(ws.current().lock());
    ws.current().delete_record();
    ws.current().unlock();
  }
};

TEST_F(CopyToTable, KeepsDeletedMarksAndMemoTexts) {
  EXPECT_EQ(copy_to(ws, path("OUT")), 3u);
  EXPECT_EQ(records("OUT.DBF"), records("M.DBF"));
  EXPECT_EQ(records("OUT.DBF")[1], "*Bob   []-3.0");
  // Texts were written anew, each at a block of its own in the new memo file.
  EXPECT_EQ(file_text("OUT.DBT").size(), 4u * 512);
  EXPECT_TRUE(ws.current().eof());
}

TEST_F(CopyToTable, FieldListForAndWhile) {
  CopyOptions o;
  o.fields = {"n", "M->NAME"};
  o.for_cond = "N > 0";
  EXPECT_EQ(copy_to(ws, path("OUT.DBF"), o), 2u);
  EXPECT_EQ(records("OUT.DBF"), (std::vector<std::string>{"  1.3Ann   ", "  7.0Cy    "}));
  EXPECT_FALSE(exists("OUT.DBT"));  // no memo field chosen, no memo file

  // WHILE starts at the current record and stops at the first that fails.
  ws.current().go_to(2);
  o = {};
  o.while_cond = "N < 5";
  EXPECT_EQ(copy_to(ws, path("W"), o), 1u);
  EXPECT_EQ(records("W.DBF").size(), 1u);
  EXPECT_EQ(ws.current().recno(), 3u);
}

TEST_F(CopyToTable, HonoursFilterDeletedAndOrder) {
  Area& a = ws.current();
  a.index_on("NAME", path("MNAME"), false);
  a.index_on("-N", path("MNEG"), false);
  ws.set_deleted(true);
  EXPECT_EQ(copy_to(ws, path("OUT")), 2u);
  EXPECT_EQ(records("OUT.DBF"),
            (std::vector<std::string>{" Cy    [" + std::string(700, 'x') + "] 7.0", " Ann   [first\r\nnote] 1.3"}));
  ws.set_deleted(false);
  a.set_filter("NAME = 'B'");
  EXPECT_EQ(copy_to(ws, path("OUT")), 1u);
  EXPECT_EQ(records("OUT.DBF"), (std::vector<std::string>{"*Bob   []-3.0"}));
}

TEST_F(CopyToTable, BadInputCreatesNothingAndAFailedCopyKeepsTheOldTarget) {
  CopyOptions o;
  o.fields = {"NAME", "NOPE"};
  try {
    copy_to(ws, path("OUT"), o);
    ADD_FAILURE() << "an unknown field was copied";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::UndefinedIdentifier);
    EXPECT_EQ(e.subject(), "NOPE");
  }
  EXPECT_FALSE(exists("OUT.DBF"));

  o = {};
  o.for_cond = "N >";
  EXPECT_THROW(copy_to(ws, path("OUT"), o), RuntimeError);
  EXPECT_FALSE(exists("OUT.DBF"));

  // An error on the third record: the table copied before stays as it was.
  ASSERT_EQ(copy_to(ws, path("OUT")), 3u);
  const std::string before = file_text("OUT.DBF"), memo_before = file_text("OUT.DBT");
  o.for_cond = "IF(N > 5, UNDEFINED_NAME, .T.)";
  EXPECT_THROW(copy_to(ws, path("OUT"), o), RuntimeError);
  EXPECT_EQ(file_text("OUT.DBF"), before);
  EXPECT_EQ(file_text("OUT.DBT"), memo_before);
  EXPECT_FALSE(exists("~OUT.DBF"));
  EXPECT_FALSE(exists("~OUT.DBT"));

  // A target another open holds is refused.
  Station other(*io, clock);
  ASSERT_TRUE(other.ws.use(path("OUT")));
  EXPECT_THROW(copy_to(ws, path("OUT")), RuntimeError);
  EXPECT_EQ(file_text("OUT.DBF"), before);
}

TEST_F(CopyToTable, CopyStructure) {
  copy_structure(ws, path("S"), {"N", "NAME"});
  std::unique_ptr<Table> t;
  ASSERT_EQ(Table::open(*io, clock, path("S.DBF"), {}, t), OpenStatus::Ok);
  ASSERT_EQ(t->field_count(), 2);
  EXPECT_EQ(t->fields()[0].name, "N");
  EXPECT_EQ(t->fields()[0].len, 4);
  EXPECT_EQ(t->fields()[0].dec, 1);
  EXPECT_EQ(t->fields()[1].name, "NAME");
  EXPECT_EQ(t->record_count(), 0u);
  t.reset();
  copy_structure(ws, path("S2"));
  EXPECT_TRUE(exists("S2.DBT"));
  EXPECT_THROW(copy_structure(ws, path("S3"), {"X"}), RuntimeError);
}

TEST_F(CopyToTable, DbfreadReadsTheCopies) {
  if (!have_dbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
  make_logdet();
  ASSERT_TRUE(ws.use(path("LOGDET")));
  ASSERT_EQ(copy_to(ws, path("OUT")), 3u);
  EXPECT_EQ(dbfread_dump(path("OUT.DBF")),
            "'123456789'|'JAR-1'|'JAR #1, WIDE MOUTH'|1|'(Chipped on bottom)'|10.99|5.8|0.0|False|55555|99999|"
            "datetime.date(2024, 3, 15)|'SHP'\n"
            "'2'|''|''|None|''|None|None|None|None|None|None|None|''\n"
            "*'3'|'LID'|''|-12|''|1234567.5|None|2.25|True|None|None|datetime.date(1999, 12, 31)|'X'\n");
  ws.select(2);
  ASSERT_TRUE(ws.use(path("M")));
  ASSERT_EQ(copy_to(ws, path("OUTM")), 3u);
  EXPECT_EQ(dbfread_dump(path("OUTM.DBF")),
            "'Ann'|'first\\r\\nnote'|1.3\n'Cy'|'" + std::string(700, 'x') + "'|7.0\n*'Bob'|None|-3.0\n");
}

}  // namespace
}  // namespace kova::table::test
