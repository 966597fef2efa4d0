// kovadb export and import run as a program: CSV written by Python's csv module (the
// quoting spreadsheets use) imported and exported back unchanged, the conversions of
// each type, and all-or-nothing refusals that name the line and column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kovadb_run.h"

namespace kova::test {
namespace {

// T.DBF: NAME C 12, QTY N 7,2, WHEN D, OK L, NOTE M.
void make_table(const TempDir& dir) {
  dir.write("S.TXT", "NAME,C,12\nQTY,N,7,2\nWHEN,D,8\nOK,L,1\nNOTE,M,10\n");
  // ASSERT_EQ returns from the function when it fails, so this helper has to return void.
  ASSERT_EQ(run_kovadb({"create", dir.file("T.DBF"), dir.file("S.TXT")}).code, 0);
}

// Runs a small Python program with the directory as its argument; its output.
std::string python(const TempDir& dir, const std::string& program) {
  const std::string script = dir.write("p.py", program);
  // Error output is joined to the result, so a Python failure shows in the message of the
  // comparison that expected "same".
  return run_shell("/usr/bin/python3 " + script + " " + dir.path() + " 2>&1");
}

// The values are spelled as export gives them: 12.5 would come back as 12.50 and count as a
// difference. An empty QTY, WHEN or OK must come back empty, not as 0 or false.
TEST(KovadbCsv, WhatPythonsCsvWritesComesBackUnchanged) {
  TempDir dir;
  make_table(dir);
  // Embedded quotes, commas and line ends, code page 437 letters, empty values.
  python(dir, R"(import csv, sys
rows = [["NAME", "QTY", "WHEN", "OK", "NOTE"],
        ["Müller, Hans", "12.50", "2024-03-15", "true", 'Line 1\r\nhe said "hi", twice'],
        ["Åse ½", "-3.00", "", "false", ""],
        ["Bob", "", "2023-01-01", "", "plain"]]
with open(sys.argv[1] + "/in.csv", "w", newline="", encoding="utf-8") as f:
    csv.writer(f).writerows(rows)
)");
  KovadbOutcome r = run_kovadb({"import", dir.file("T.DBF"), "FROM", dir.file("in.csv")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "imported 3 records into " + dir.file("T.DBF") + "\n");
  r = run_kovadb({"export", dir.file("T.DBF")});
  ASSERT_EQ(r.code, 0) << r.err;
  // Both files are parsed before they are compared, so another choice of quotes is no difference,
  // but a changed value is.
  dir.write("out.csv", r.out);
  EXPECT_EQ(python(dir, R"(import csv, sys
a = list(csv.reader(open(sys.argv[1] + "/in.csv", newline="", encoding="utf-8")))
b = list(csv.reader(open(sys.argv[1] + "/out.csv", newline="", encoding="utf-8")))
print("same" if a == b else repr(a) + "\n" + repr(b))
)"),
            "same\n");
  // Parsing hides the line ends between rows, so the raw start is checked too: 21 characters of
  // header and CR LF make 23.
  EXPECT_EQ(r.out.substr(0, 23), "NAME,QTY,WHEN,OK,NOTE\r\n") << "a header line, CR LF line ends";
  EXPECT_EQ(run_kovadb({"check", dir.file("T.DBF")}).code, 0);
}

TEST(KovadbCsv, LineEndsMarksChosenFieldsConditionsAndDeletedRecords) {
  TempDir dir;
  make_table(dir);
  // A byte-order mark, LF lines, no end after the last line, names in any case.
  dir.write("in.csv", "\xEF\xBB\xBFnote,Name,_deleted\nfirst,Ann,false\n\"x\ny\",Bob,true\n,Cy,");
  // Columns are matched by header name, not by place: note comes before Name here, and QTY, WHEN
  // and OK are left out. The LF inside the quotes belongs to Bob's note, and Cy's empty _deleted
  // means not deleted.
  ASSERT_EQ(run_kovadb({"import", dir.file("T.DBF"), "FROM", dir.file("in.csv")}).code, 0);
  EXPECT_EQ(run_kovadb({"export", dir.file("T.DBF"), "--fields", "NAME,NOTE"}).out, "NAME,NOTE\r\nAnn,first\r\nCy,\r\n")
      << "deleted records are left out";
  // --deleted brings Bob's record in and adds the _deleted column after the chosen fields.
  EXPECT_EQ(run_kovadb({"export", dir.file("T.DBF"), "--fields", "NAME", "--deleted"}).out,
            "NAME,_deleted\r\nAnn,false\r\nBob,true\r\nCy,false\r\n");
  // The = of the condition is true when NAME starts with the text on its right, so 'C' picks Cy.
  EXPECT_EQ(run_kovadb({"export", dir.file("T.DBF"), "--fields", "NAME", "--for", "NAME='C'"}).out, "NAME\r\nCy\r\n");
  KovadbOutcome r = run_kovadb({"export", dir.file("T.DBF"), "--fields", "NAME,SIZE"});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("SIZE"), std::string::npos) << r.err;
}

TEST(KovadbCsv, AnImportWithOneBadValueAddsNothingAndNamesItsPlace) {
  TempDir dir;
  make_table(dir);
  // The index is made while the table is empty, and the import of Keep then has to update both.
  ASSERT_EQ(run_kovadb({"index", dir.file("T.DBF"), "NAME", dir.file("TNAME.NTX")}).code, 0);
  dir.write("ok.csv", "NAME,QTY\nKeep,1\n");
  ASSERT_EQ(
      run_kovadb({"import", dir.file("T.DBF"), "FROM", dir.file("ok.csv"), "--index", dir.file("TNAME.NTX")}).code, 0);
  // Taken once Keep is in, so equal bytes later mean that no refused import left a trace.
  const std::string before = TempDir::read(dir.file("T.DBF"));
  struct Case {
    std::string csv, says;
  };
  const std::vector<Case> cases = {
      {"NAME,WHEN\nA,2024-01-01\nB,2024-02-30\n", "line 3, column 2 (WHEN): \"2024-02-30\" is not a date"},
      {"NAME,WHEN\nA,03/15/24\n", "is not a date (YYYY-MM-DD)"},
      {"NAME,QTY\nA,123456.5\n", "line 2, column 2 (QTY): 123456.5 does not fit the field (7,2)"},
      {"NAME,QTY\nA,12a\n", "\"12a\" is not a number"},
      {"NAME,OK\nA,maybe\n", "\"maybe\" is not true or false"},
      {"NAME\nA\nB\xE2\x82\xAC\n", "line 3, column 1 (NAME): \"\xE2\x82\xAC\" has no place in code page 437"},
      {"NAME\nThirteen char\n", "a text of 13 characters is wider than the field (12)"},
      {"NAME,QTY\nA,1\nB\n", "line 3: 1 values, the header names 2"},
      {"NAME,QTY\nA,1,2\n", "line 2: 3 values, the header names 2"},
      {"NAME,SIZE\nA,1\n", "column 2 \"SIZE\" is no field of the table"},
      {"NAME,name\nA,B\n", "named twice"},
      {"NAME,NOTE\nA,\"open\nquote\n", "no closing quote"},
      {"NAME\n\"A\"x\n", "text after the closing quote"},
  };
  for (const Case& c : cases) {
    // The cases share one table and overwrite one bad.csv, so a case that did change the table
    // would make the later comparisons fail as well.
    dir.write("bad.csv", c.csv);
    KovadbOutcome r =
        run_kovadb({"import", dir.file("T.DBF"), "FROM", dir.file("bad.csv"), "--index", dir.file("TNAME.NTX")});
    EXPECT_EQ(r.code, 1) << c.csv;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.csv << r.err;
    EXPECT_NE(r.err.find("nothing imported"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::read(dir.file("T.DBF")), before) << c.csv;
  }
  // The index is judged by check and by a seek for Keep, not by its bytes as the table is.
  EXPECT_EQ(run_kovadb({"check", dir.file("T.DBF"), dir.file("TNAME.NTX")}).code, 0);
  EXPECT_EQ(run_kovadb({"seek", dir.file("T.DBF"), dir.file("TNAME.NTX"), "Keep"}).code, 0);
}

}  // namespace
}  // namespace kova::test
