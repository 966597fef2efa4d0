// Typing mistakes with file names: an index of another table given to seek, an index
// written over a file that is no index (the table's own memo file), a table created
// over an existing memo file. Each is refused with its reason, and nothing is lost.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kovadb_run.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

class KovadbWrongFiles : public ::testing::Test {
 protected:
  // CUST.DBF (NAME C 10, NOTE M 10) indexed on NAME in CNAME.NTX, and PART.DBF (CODE
  // N 5) indexed on CODE in PCODE.NTX, each with two records.
  void SetUp() override {
    make("CUST.DBF", "NAME,C,10\nNOTE,M,10\n", "\"Smith\"\r\n\"Adams\"\r\n");
    make("PART.DBF", "CODE,N,5\n", "7\r\n3\r\n");
    ASSERT_EQ(run_kovadb({"index", file("CUST.DBF"), "NAME", file("CNAME.NTX")}).code, 0);
    ASSERT_EQ(run_kovadb({"index", file("PART.DBF"), "CODE", file("PCODE.NTX")}).code, 0);
  }
  void make(const std::string& name, const std::string& structure, const std::string& lines) {
    ASSERT_EQ(run_kovadb({"create", file(name), "-"}, structure).code, 0);
    std::ofstream(file(name + ".txt")) << lines;
    ASSERT_EQ(run_kovadb({"append", file(name), "FROM", file(name + ".txt"), "DELIMITED"}).code, 0);
  }
  std::string file(const std::string& name) const { return dir.file(name); }

  TempDir dir;
};

TEST_F(KovadbWrongFiles, AnIndexOfAnotherTableIsRefusedWithItsKeyAndWhy) {
  struct Case {
    const char* table;
    const char* index;
    const char* value;
    const char* why;
  };
  const Case cases[] = {
      {"PART.DBF", "CNAME.NTX", "Smith", "the key NAME does not fit PART: undefined identifier (in index key) NAME"},
      {"CUST.DBF", "PCODE.NTX", "7", "the key CODE does not fit CUST: undefined identifier (in index key) CODE"},
  };
  for (const Case& c : cases) {
    KovadbOutcome r = run_kovadb({"seek", file(c.table), file(c.index), c.value});
    EXPECT_EQ(r.code, 1) << c.index << ": " << r.out;
    EXPECT_EQ(r.out, "") << c.index;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file(c.index)), std::string::npos) << r.err;
  }
  // The right pairs still answer.
  EXPECT_EQ(run_kovadb({"seek", file("CUST.DBF"), file("CNAME.NTX"), "Adams"}).out, "2\nAdams,,\n");
}

TEST_F(KovadbWrongFiles, AnIndexIsNeverWrittenOverAFileOfAnotherKind) {
  const std::string memo = TempDir::read(file("CUST.DBT"));
  const std::string notes = dir.write("NOTES.TXT", "keep me\n");
  for (const std::string& target : {file("CUST.DBT"), notes, file("CUST.DBF")}) {
    const std::string before = TempDir::read(target);
    KovadbOutcome r = run_kovadb({"index", file("CUST.DBF"), "NAME", target});
    EXPECT_EQ(r.code, 1) << target;
    EXPECT_NE(r.err.find("not an index file"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::read(target), before) << target;
  }
  EXPECT_EQ(TempDir::read(file("CUST.DBT")), memo);
  // An old index of that name is rebuilt as before.
  EXPECT_EQ(run_kovadb({"index", file("CUST.DBF"), "UPPER(NAME)", file("CNAME.NTX")}).code, 0);
}

TEST_F(KovadbWrongFiles, CreateRefusesAnExistingMemoFile) {
  ASSERT_EQ(std::remove(file("CUST.DBF").c_str()), 0);
  const std::string memo = TempDir::read(file("CUST.DBT"));
  KovadbOutcome r = run_kovadb({"create", file("CUST.DBF"), "-"}, "NAME,C,10\nNOTE,M,10\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "kovadb: " + file("CUST.DBT") + " exists already; remove it first to create " + file("CUST.DBF") +
                       " anew\n");
  EXPECT_EQ(TempDir::read(file("CUST.DBT")), memo);
  // A table without memo fields leaves the memo file alone and is made.
  EXPECT_EQ(run_kovadb({"create", file("CUST.DBF"), "-"}, "NAME,C,10\n").code, 0);
  EXPECT_EQ(TempDir::read(file("CUST.DBT")), memo);
}

}  // namespace
}  // namespace kova::test
