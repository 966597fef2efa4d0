// Values other tools write that are no damage: GDAL's NULL number (all asterisks)
// and python3-dbf's logical not given (`?`), in tables the tools write in the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kovadb_run.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

// Has GDAL and python3-dbf write small tables in a temporary folder, then runs kovadb on them and
// compares its exact output. sh discards what a command prints and tells only whether it exited
// with 0, so it serves both to probe for a tool and to make a table. A missing tool fails the test
// instead of skipping it.
bool sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

TEST(KovadbForeignValues, GdalNullNumbersReadAsEmpty) {
  if (!sh("ogr2ogr --version")) GTEST_FAIL() << "gdal-bin is not installed (scripts/deps.sh test installs it)";
  TempDir dir;
  std::ofstream(dir.file("n.csv")) << "name,qty\nabc,\ndef,7\n";
  // The width of 5 matters: GDAL fills a NULL number with asterisks across the field, so the empty
  // qty of abc becomes the five searched for below.
  std::ofstream(dir.file("n.csvt")) << "String(10),Integer(5)\n";
  ASSERT_TRUE(sh("cd '" + dir.path() + "' && ogr2ogr -f 'ESRI Shapefile' N.dbf n.csv"));
  ASSERT_NE(TempDir::read(dir.file("N.dbf")).find("*****"), std::string::npos) << "GDAL wrote no NULL mark";
  KovadbOutcome r = run_kovadb({"check", dir.file("N.dbf")});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "ok\n");
  EXPECT_EQ(run_kovadb({"dump", dir.file("N.dbf")}).out, "NAME,QTY,*\nabc,,\ndef,7,\n");
  // SDF has no separators, so the NULL still takes its width: 10 columns of name and 5 blanks
  // before the line end.
  EXPECT_EQ(run_kovadb({"dump", dir.file("N.dbf"), "--sdf"}).out, "abc            \r\ndef           7\r\n\x1a");
}

TEST(KovadbForeignValues, AnUnknownLogicalStaysApartFromFalse) {
  if (!sh("/usr/bin/python3 -c 'import dbf'"))
    GTEST_FAIL() << "python3-dbf is not installed (scripts/deps.sh test installs it)";
  TempDir dir;
  ASSERT_TRUE(sh("cd '" + dir.path() +
                 "' && /usr/bin/python3 -c \"import dbf\n"
                 "t=dbf.Table('L.dbf','name C(5); ok L',dbf_type='db3')\nt.open(dbf.READ_WRITE)\n"
                 "for r in (('a',None),('b',False),('c',True)): t.append(r)\nt.close()\""));
  EXPECT_EQ(run_kovadb({"dump", dir.file("L.dbf")}).out, "NAME,OK,*\na,?,\nb,F,\nc,T,\n");
  EXPECT_EQ(run_kovadb({"dump", dir.file("L.dbf"), "--sdf"}).out, "a    ?\r\nb    F\r\nc    T\r\n\x1a");
  EXPECT_EQ(run_kovadb({"check", dir.file("L.dbf")}).out, "ok\n");
}

}  // namespace
}  // namespace kova::test
