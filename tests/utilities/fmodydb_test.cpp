// CREATE DATABASE and MODIFY DATABASE: the structure editor's key table, the checks of
// each typed value, the new name, and modify keeping, converting and dropping data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/table/structure.h"
#include "services/table/table.h"
#include "util_fixture.h"
#include "utilities/fmodydb.h"
#include "utilities/struct_editor.h"

namespace kova::test {
namespace {

class Structure : public UtilTest {
 protected:
  // One cell typed: Enter opens it, the text, Enter closes it (a one-character type
  // fills its field, which closes it).
  void cell(const std::string& typed, bool fills = false) {
    s.key(kEnter);
    s.keys(typed);
    if (!fills) s.key(kEnter);
  }
  // A whole row: name, type, and for C and N the length (N also its decimals).
  void row_of(const std::string& name, const std::string& type, const std::string& len = "",
              const std::string& dec = "") {
    cell(name);
    cell(type, true);
    if (!len.empty()) cell(len);
    if (!dec.empty()) cell(dec);
  }
  // The structure of a table as "NAME T LEN DEC" lines.
  std::vector<std::string> structure(const std::string& name) {
    std::unique_ptr<table::Table> t;
    EXPECT_EQ(table::Table::open(s.rt().os.fs, s.clock(), s.dir().file(name), {}, t), table::OpenStatus::Ok);
    std::vector<std::string> out;
    if (!t) return out;
    for (const auto& f : t->fields())
      out.push_back(f.name + " " + f.type + " " + std::to_string(f.len) + " " + std::to_string(f.dec));
    return out;
  }
  // Files of the directory whose names start with "~": work files left behind.
  std::vector<std::string> work_files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(s.dir().path()))
      if (e.path().filename().string()[0] == '~') out.push_back(e.path().filename().string());
    return out;
  }
};

TEST_F(Structure, CreateRefusesAnExistingNameThenBuildsTheTableRowByRow) {
  make_customer();
  s.keys("customer");
  s.key(kEnter);  // CUSTOMER.DBF exists: refused, the field emptied
  s.at_wait([&] { EXPECT_EQ(text(13, 39, 8), "        ") << s.dump(); });
  s.keys("newt");
  s.key(kEnter);
  s.at_wait([&] { EXPECT_NE(row(4).find("[ CREATE A NEW DATABASE: NEWT.DBF ]"), std::string::npos) << s.dump(); });
  row_of("CODE", "N", "5", "0");  // decimals accepted: on to the next row, added by Down
  row_of("NAME", "C", "20");      // a C row's length: on to the next row's name
  cell("SINCE");
  cell("D", true);  // length 8 filled in, straight on to the next row
  s.at_wait([&] { EXPECT_NE(row(9).find("SINCE"), std::string::npos) << s.dump(); });
  s.at_wait([&] { EXPECT_NE(row(9).find("  8"), std::string::npos) << s.dump(); });
  cell("OK");
  cell("L", true);
  s.key(kCtrlW);  // the blank row at the end is dropped
  ASSERT_TRUE(run([&] { utilities::fmakedb(s.rt()); })) << s.dump();
  EXPECT_TRUE(heard(1212));
  EXPECT_EQ(structure("NEWT.DBF"), (std::vector<std::string>{"CODE N 5 0", "NAME C 20 0", "SINCE D 8 0", "OK L 1 0"}));
  EXPECT_TRUE(work_files().empty());
}

// The value of a cell of the structure table in the current area.
std::string cell_of(Runtime& rt, uint32_t recno, const char* field) {
  table::Area& a = rt.db.current();
  const uint32_t was = a.recno();
  a.go_to(recno);
  const Value v = a.table().get(a.table().field_index(field));
  a.go_to(was);
  return v.is_text() ? v.text().substr(0, v.text().find_last_not_of(' ') + 1) : std::to_string(int(v.number()));
}

TEST_F(Structure, RowsAreAddedRemovedAndInsertedByTheirKeys) {
  s.keys("rows");
  s.key(kEnter);
  for (const char* n : {"A", "B", "C", "D", "E"}) row_of(n, "C", "5");
  table::Area* area = nullptr;
  s.at_wait([&] {
    area = &s.rt().db.current();
    EXPECT_EQ(area->lastrec(), 6u);  // Down on the last named row added the sixth
  });
  s.key(kUp);  // the empty row just left goes
  s.at_wait([&] {
    EXPECT_EQ(area->lastrec(), 5u);
    EXPECT_EQ(area->recno(), 5u);
  });
  s.keys({kUp, kUp});
  s.key(kCtrlN);  // on the third of five
  s.at_wait([&] {
    EXPECT_EQ(area->lastrec(), 6u);
    EXPECT_EQ(cell_of(s.rt(), 3, "FIELD_NAME"), "");
    EXPECT_EQ(cell_of(s.rt(), 4, "FIELD_NAME"), "C");
    EXPECT_EQ(cell_of(s.rt(), 6, "FIELD_NAME"), "E");
    EXPECT_EQ(cell_of(s.rt(), 4, "FIELD_LEN"), "5");
    EXPECT_NE(row(9).find("\xBA"), std::string::npos) << s.dump();
  });
  s.key(kCtrlU);  // the blank row removed, then on to the row after it
  s.at_wait([&] {
    EXPECT_EQ(area->lastrec(), 5u);
    EXPECT_EQ(area->recno(), 4u);
    EXPECT_EQ(cell_of(s.rt(), 3, "FIELD_NAME"), "C");
  });
  s.key(kCtrlN);  // Ctrl-N on a row without a type does nothing: here it has one
  s.key(kCtrlU);
  s.key(kEsc);
  ASSERT_TRUE(run([&] { utilities::fmakedb(s.rt()); })) << s.dump();
  EXPECT_FALSE(s.rt().files.file("ROWS.DBF"));
  EXPECT_TRUE(work_files().empty());
}

TEST_F(Structure, EachColumnsValuesAreCheckedWithTheirTones) {
  struct Case {
    int column;
    const char* type;  // the row's type before the value
    int len;
    Value typed;
    bool accepted;
    double tone;
    int len_after;
  };
  const Case cases[] = {
      {2, " ", 0, Value::chr("X"), false, 343, 0}, {2, " ", 0, Value::chr("D"), true, 0, 8},
      {2, " ", 0, Value::chr("L"), true, 0, 1},    {2, " ", 0, Value::chr("M"), true, 0, 10},
      {2, " ", 0, Value::chr("N"), true, 0, 0},    {3, "C", 0, Value::num(0), false, 232, 0},
      {3, "C", 0, Value::num(12), true, 0, 0},     {4, "C", 10, Value::num(2), false, 232, 10},
      {4, "N", 5, Value::num(4), false, 232, 5},   {4, "N", 5, Value::num(3), true, 0, 5},
      {4, "N", 1, Value::num(0), true, 0, 1},  // no decimals suit every numeric width
  };
  ASSERT_TRUE(run([&] {
    table::create_structure_table(s.rt().db, s.dir().file("S.DBF"), true);
    table::Area& a = s.rt().db.current();
    a.append_blank();
    for (const Case& c : cases) {
      a.replace({{"FIELD_TYPE", Value::chr(c.type)}, {"FIELD_LEN", Value::num(c.len)}});
      s.rt().vars.set("GET_DATA", c.typed);
      const size_t tones = s.tones().recent().size();
      EXPECT_EQ(utilities::fnew(s.rt(), c.column), c.accepted)
          << "case of column " << c.column << " on a " << c.type << " row";
      if (!c.accepted) {
        ASSERT_GT(s.tones().recent().size(), tones);
        EXPECT_EQ(s.tones().recent().back().frequency, c.tone);
      }
      EXPECT_EQ(int(a.table().get(a.table().field_index("FIELD_LEN")).number()), c.len_after ? c.len_after : c.len);
    }
  }));
}

TEST_F(Structure, SavingAStructureTheEngineRefusesNamesTheFaultAndKeepsEditing) {
  s.keys("bad");
  s.key(kEnter);
  s.key(kCtrlW);  // nothing named: no table
  s.at_wait([&] { EXPECT_EQ(row(24), "A DATABASE NEEDS AT LEAST ONE FIELD") << s.dump(); });
  s.key(' ');
  row_of("WIDE", "N", "30", "0");
  s.key(kCtrlW);
  s.at_wait([&] { EXPECT_NE(row(24).find("numeric width is 1 to 19"), std::string::npos) << s.dump(); });
  s.key(' ');
  s.key(kEsc);
  ASSERT_TRUE(run([&] { utilities::fmakedb(s.rt()); })) << s.dump();
  EXPECT_FALSE(s.rt().files.file("BAD.DBF"));
  EXPECT_TRUE(work_files().empty());
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Structure, ModifyKeepsConvertsAndDropsDataByFieldName) {
  make_customer();
  s.keys("customer");
  s.key(kEnter);
  s.at_wait([&] { EXPECT_NE(row(4).find("[ MODIFY STRUCTURE: CUSTOMER.DBF ]"), std::string::npos) << s.dump(); });
  cell("CUSTID");           // renamed: starts empty
  s.keys({kDown, kRight});  // NAME's length
  cell("3");                // narrower: the names are cut
  s.key(kRight);
  cell("C", true);  // COST as text
  cell("10");
  s.key(kCtrlU);  // SINCE dropped; Down from NOTES adds a row
  row_of("NEWF", "C", "4");
  s.key(kCtrlW);
  s.at_wait([&] { EXPECT_EQ(row(24), "3 VALUES CUT, 0 LEFT EMPTY: THEY DID NOT FIT THE NEW FIELDS") << s.dump(); });
  s.key(' ');
  ASSERT_TRUE(run([&] { utilities::fmodydb(s.rt()); })) << s.dump();
  EXPECT_EQ(structure("CUSTOMER.DBF"),
            (std::vector<std::string>{"CUSTID N 5 0", "NAME C 3 0", "COST C 10 0", "NOTES M 10 0", "NEWF C 4 0"}));
  EXPECT_EQ(records("CUSTOMER.DBF"),
            (std::vector<std::string>{"0.00|SMI|150.00|first|", "*0.00|JON|50.00||", "0.00|BRO|300.00||"}));
  EXPECT_EQ(names_in_order("CUSTOMER.DBF", "CUSTOMER.NTX"), (std::vector<std::string>{"BRO", "JON", "SMI"}));
  const std::string check = kovadb(s, "check CUSTOMER.DBF CUSTOMER.NTX");
  EXPECT_EQ(check.substr(check.size() - 2), "=0") << check;
  EXPECT_TRUE(work_files().empty());
  if (!have_dbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
  EXPECT_EQ(dbfread(s.dir().file("CUSTOMER.DBF")),
            "None|SMI|150.00|first|\nNone|BRO|300.00|None|\n*None|JON|50.00|None|\n=0");
}

TEST_F(Structure, ModifyLeavesTheTableAloneOnEscAndWhenAnotherStationHasItOpen) {
  make_customer();
  const std::string dbf = bytes_of(s.dir().file("CUSTOMER.DBF")), dbt = bytes_of(s.dir().file("CUSTOMER.DBT"));
  s.keys("customer");
  s.key(kEnter);
  s.key(kCtrlU);
  s.key(kEsc);
  ASSERT_TRUE(run([&] { utilities::fmodydb(s.rt()); })) << s.dump();
  EXPECT_EQ(bytes_of(s.dir().file("CUSTOMER.DBF")), dbf);
  EXPECT_EQ(bytes_of(s.dir().file("CUSTOMER.DBT")), dbt);
  EXPECT_TRUE(work_files().empty());

  std::unique_ptr<table::Table> other;
  ASSERT_EQ(table::Table::open(s.rt().os.fs, s.clock(), s.dir().file("CUSTOMER.DBF"), {}, other),
            table::OpenStatus::Ok);
  s.keys("customer");
  s.key(kEnter);
  s.keys("   ");  // each count-down box takes a key
  bool seen = false;
  s.at_wait([&] {
    seen = true;
    EXPECT_EQ(row(24), "Someone in the file: CUSTOMER.DBF !!!") << s.dump();
  });
  s.key(' ');
  ASSERT_TRUE(run([&] { utilities::fmodydb(s.rt()); })) << s.dump();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(heard(2323));
  EXPECT_EQ(bytes_of(s.dir().file("CUSTOMER.DBF")), dbf);
}

TEST_F(Structure, TablesNamedLikeTheOldWorkFilesAreLeftAlone) {
  make_customer();
  for (const char* name : {"TXXX.DBF", "XXX.DBF", "XXXX.DBF"})
    s.make_table(name, {{"MINE", 'C', 4, 0}}, {{Value::chr("KEEP")}});
  const std::string before = bytes_of(s.dir().file("XXX.DBF"));
  s.keys("fresh");
  s.key(kEnter);
  row_of("A", "C", "3");
  s.key(kCtrlW);
  ASSERT_TRUE(run([&] { utilities::fmakedb(s.rt()); })) << s.dump();
  s.keys("customer");
  s.key(kEnter);
  s.key(kCtrlW);
  ASSERT_TRUE(run([&] { utilities::fmodydb(s.rt()); })) << s.dump();
  s.keys("customer");
  s.key(kEnter);
  s.key(kEsc);
  ASSERT_TRUE(run([&] { utilities::fmodydb(s.rt()); })) << s.dump();
  for (const char* name : {"TXXX.DBF", "XXX.DBF", "XXXX.DBF"}) {
    EXPECT_EQ(records(name), std::vector<std::string>{"KEEP"}) << name;
    EXPECT_EQ(bytes_of(s.dir().file(name)), before) << name;
  }
  EXPECT_EQ(structure("FRESH.DBF"), std::vector<std::string>{"A C 3 0"});
  EXPECT_EQ(records("CUSTOMER.DBF").size(), 3u);
  EXPECT_TRUE(work_files().empty());
}

}  // namespace
}  // namespace kova::test
