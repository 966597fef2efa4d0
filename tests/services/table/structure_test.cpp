// Structure tables: CREATE opens an empty one, COPY STRUCTURE EXTENDED describes a
// table, CREATE ... FROM builds one back and refuses bad entries creating nothing;
// then APPEND FROM the old table fills the new structure by field name.
#include "services/table/structure.h"
#include "copy_fixture.h"
#include "services/table/copy_append.h"

namespace kova::table::test {
namespace {

// Adds nothing to CopyTest, whose workspace stays in use through a whole test, so the tests close
// areas themselves where a table is finished with.
class Structure : public CopyTest {};

TEST_F(Structure, CreateExtendedAndBackAgain) {
  // The new table is left open as the current area, so the checks below read it without a USE.
  ASSERT_TRUE(create_structure_table(ws, path("TXXX")));
  Area& a = ws.current();
  EXPECT_EQ(a.alias(), "TXXX");
  EXPECT_EQ(a.lastrec(), 0u);
  ASSERT_EQ(a.fcount(), 4);
  const std::vector<FieldDesc>& f = a.table().fields();
  // Name, type letter and width are run together for one comparison: FIELD_NAME, C and 10 give
  // FIELD_NAMEC10. For the numeric fields the decimals follow as well.
  EXPECT_EQ(f[0].name + f[0].type + std::to_string(f[0].len), "FIELD_NAMEC10");
  EXPECT_EQ(f[1].name + f[1].type + std::to_string(f[1].len), "FIELD_TYPEC1");
  EXPECT_EQ(f[2].name + f[2].type + std::to_string(f[2].len) + std::to_string(f[2].dec), "FIELD_LENN30");
  EXPECT_EQ(f[3].name + f[3].type + std::to_string(f[3].len) + std::to_string(f[3].dec), "FIELD_DECN30");
  ws.close_all();

  make_logdet();
  ASSERT_TRUE(ws.use(path("LOGDET")));
  copy_structure_extended(ws, path("XXX"));
  const std::vector<std::string> rows = records("XXX.DBF");
  ASSERT_EQ(rows.size(), 13u);
  // The row is the flag byte, the name in 10 columns, the type in 1, then width and decimals in 3
  // each.
  EXPECT_EQ(rows[0], " LOG       C 12  0");
  EXPECT_EQ(rows[5], " PRICE     N 10  2");
  EXPECT_EQ(rows[11], " DATE      D  8  0");

  // Modify: a field dropped, one widened, one added; the data follow by name.
  ws.close_all();
  ASSERT_TRUE(ws.use(path("XXX"), {{}, {}, true}));
  Area& x = ws.current();
  x.go_to(2);
  x.delete_record();  // ITEM goes
  x.go_to(3);
  x.replace("FIELD_LEN", n(40));  // DESC wider
  x.append_blank();
  // Width and decimals are left blank on purpose: the M field must still come out 10 wide, as
  // checked below.
  x.replace({{"FIELD_NAME", c("NOTE")}, {"FIELD_TYPE", c("M")}});
  ws.close_all();
  create_from(ws, path("XXXX"), path("XXX"));
  ASSERT_TRUE(ws.use(path("XXXX"), {{}, {}, true}));
  // Thirteen entries, less the deleted ITEM, plus NOTE, make 13 again. DESC therefore moves up to
  // field 2, index 1 in fields().
  EXPECT_EQ(ws.current().fcount(), 13);
  EXPECT_EQ(ws.current().field_name(2), "DESC");
  EXPECT_EQ(ws.current().table().fields()[1].len, 40);
  EXPECT_EQ(ws.current().table().fields()[12].len, 10);
  EXPECT_TRUE(exists("XXXX.DBT"));
  // LOGDET still has ITEM and the narrower DESC, so a match by position would put values in the
  // wrong fields.
  EXPECT_EQ(append_from(ws, path("LOGDET"), {}), 3u);
  EXPECT_EQ(text_of(ws.current(), "DESC"), std::string(40, ' '));
  ws.current().go_to(1);
  // The text is 18 characters long, and 22 blanks fill it to the new width of 40.
  EXPECT_EQ(text_of(ws.current(), "DESC"), "JAR #1, WIDE MOUTH" + std::string(22, ' '));
  // Index 12 is the added NOTE, which the old table can't fill, so its memo stays empty.
  EXPECT_TRUE(ws.current().table().get(12).text().empty());
}

TEST_F(Structure, BadEntriesCreateNothing) {
  struct Case {
    std::vector<Row> rows;
    const char* why;
  };
  // Each case breaks one rule, and the text beside it must appear in the message. The seventh
  // shows names compared without case: "a" after "A" is reported as A appearing twice. The last
  // has no entries at all.
  for (const Case& k : std::vector<Case>{
           {{{c("A"), c("C"), n(5), n(0)}, {c("B"), c("X"), n(5), n(0)}}, "entry 2 (B): the type"},
           {{{c("A"), c("C"), n(0), n(0)}}, "entry 1 (A): a character width"},
           {{{c("A"), c("C"), n(255), n(0)}}, "a character width"},
           {{{c("A"), c("N"), n(20), n(0)}}, "a numeric width"},
           {{{c("A"), c("N"), n(5), n(4)}}, "decimals"},
           {{{c("A"), c("D"), n(6), n(0)}}, "a D field is 8 wide"},
           {{{c("A"), c("C"), n(5), n(0)}, {c("a"), c("N"), n(5), n(0)}}, "entry 2 (A): the name appears twice"},
           {{{c(""), c("C"), n(5), n(0)}}, "no name"},
           {{{c("1A"), c("C"), n(5), n(0)}}, "a name is"},
           {{}, "at least one field"},
       }) {
    make("S.DBF", structure_table_fields(), k.rows);
    try {
      create_from(ws, path("NEW"), path("S"));
      ADD_FAILURE() << k.why << ": created";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::OpenError);
      EXPECT_NE(std::string(e.what()).find(k.why), std::string::npos) << e.what();
    }
    // Neither file may exist after a refusal, so the entries have to be checked before anything is
    // created.
    EXPECT_FALSE(exists("NEW.DBF")) << k.why;
    EXPECT_FALSE(exists("NEW.DBT")) << k.why;
  }
  // D, L and M take their widths when the entry leaves them at 0.
  make("S.DBF", structure_table_fields(), {{c("W"), c("d"), n(0), n(0)}, {c("OK"), c("L"), n(1), Value()}});
  // The lower-case type d and the empty decimals of the L entry are accepted as well.
  create_from(ws, path("NEW"), path("S"));
  EXPECT_TRUE(exists("NEW.DBF"));
  EXPECT_THROW(create_from(ws, path("NEW2"), path("MISSING")), RuntimeError);
}

TEST_F(Structure, DbfreadReadsAStructureTable) {
  if (!have_dbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
  // The table needs no records, since only its field list is described.
  make("M.DBF", {{"NAME", 'C', 6, 0}, {"NOTE", 'M', 10, 0}, {"N", 'N', 7, 2}, {"_8LPI", 'L', 1, 0}}, {});
  ASSERT_TRUE(ws.use(path("M")));
  copy_structure_extended(ws, path("X"));
  // One line per field, in table order, with the widths and decimals read as numbers by an outside
  // reader.
  EXPECT_EQ(dbfread_dump(path("X.DBF")), "'NAME'|'C'|6|0\n'NOTE'|'M'|10|0\n'N'|'N'|7|2\n'_8LPI'|'L'|1|0\n");
}

}  // namespace
}  // namespace kova::table::test
