// kovadb pack and zap with the indexes of the table: the ones named are rebuilt with
// it, and every other index of the table beside it is named as not rebuilt, so that
// no seek answers from record numbers that moved without a word.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kovadb_run.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

class KovadbPackIndexes : public ::testing::Test {
 protected:
  // T.DBF (NAME C 8, CODE N 4): ALPHA 1, BRAVO 2 (deleted), CHARLIE 3, with T.NTX on
  // NAME, TCODE.NTX on CODE, and OTHER.NTX on a field T.DBF lacks (another table's).
  void SetUp() override {
    ASSERT_EQ(run_kovadb({"create", file("T.DBF"), "-"}, "NAME,C,8\nCODE,N,4\n").code, 0);
    std::ofstream(file("t.txt")) << "\"ALPHA\",1\r\n\"BRAVO\",2\r\n\"CHARLIE\",3\r\n";
    ASSERT_EQ(run_kovadb({"append", file("T.DBF"), "FROM", file("t.txt"), "DELIMITED"}).code, 0);
    std::string bytes = TempDir::read(file("T.DBF"));
    bytes[97 + 13] = '*';  // record 2 deleted, as another program would mark it
    dir.write("T.DBF", bytes);
    ASSERT_EQ(run_kovadb({"index", file("T.DBF"), "NAME", file("T.NTX")}).code, 0);
    ASSERT_EQ(run_kovadb({"index", file("T.DBF"), "CODE", file("TCODE.NTX")}).code, 0);
    ASSERT_EQ(run_kovadb({"create", file("O.DBF"), "-"}, "WHO,C,4\n").code, 0);
    ASSERT_EQ(run_kovadb({"index", file("O.DBF"), "WHO", file("OTHER.NTX")}).code, 0);
  }
  std::string file(const std::string& name) const { return dir.file(name); }

  TempDir dir;
};

TEST_F(KovadbPackIndexes, PackRebuildsTheNamedIndexesAndNamesTheOthers) {
  KovadbOutcome r = run_kovadb({"pack", file("T.DBF"), file("T.NTX")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "packed " + file("T.DBF") + ": 2 records kept, 1 removed\nrebuilt " + file("T.NTX") + " on NAME\n");
  EXPECT_EQ(r.err, "kovadb: " + file("TCODE.NTX") +
                       " was not rebuilt: it lists records where they were before the pack; rebuild it (name it "
                       "after the table to pack it too)\n");
  EXPECT_EQ(run_kovadb({"check", file("T.DBF"), file("T.NTX")}).out, "ok\n");
  EXPECT_EQ(run_kovadb({"seek", file("T.DBF"), file("T.NTX"), "CHARLIE"}).out, "2\nCHARLIE,3,\n");
  // Named too, the other index is rebuilt and nothing is left to name.
  r = run_kovadb({"pack", file("T.DBF"), file("T.NTX"), file("TCODE.NTX")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(run_kovadb({"check", file("T.DBF"), file("T.NTX"), file("TCODE.NTX")}).out, "ok\n");
}

TEST_F(KovadbPackIndexes, ZapEmptiesTheTableAndItsNamedIndexes) {
  KovadbOutcome r = run_kovadb({"zap", file("T.DBF"), file("TCODE.NTX")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "zapped " + file("T.DBF") + ": 3 records removed\nrebuilt " + file("TCODE.NTX") + " on CODE\n");
  EXPECT_NE(r.err.find(file("T.NTX") + " was not rebuilt"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("OTHER.NTX"), std::string::npos) << r.err;
  EXPECT_EQ(run_kovadb({"check", file("T.DBF"), file("TCODE.NTX")}).out, "ok\n");
  EXPECT_EQ(run_kovadb({"seek", file("T.DBF"), file("TCODE.NTX"), "3"}).out, "not found\n");
}

}  // namespace
}  // namespace kova::test
