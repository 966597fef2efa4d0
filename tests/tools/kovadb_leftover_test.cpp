// What a killed writer leaves beside the records it counted: staged records past the
// count, as the check names them and as the next append removes them, read back by
// kovadb and by an outside reader (python3-dbfread).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kovadb_run.h"
#include "support/dbf_bytes.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

bool have_dbfread() { return std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0; }

// The names dbfread reads from the table, one per line.
std::string dbfread_names(const std::string& dbf) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import dbfread,sys\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'])\" '" + dbf +
      "' 2>&1";
  return run_shell(cmd);
}

// NAME C 6: two counted records, then three that a bulk append staged behind them
// with their end mark before it died, the count never raised.
void write_killed_append(const TempDir& dir) {
  std::string t = std::string("\x03\x7c\x03\x0f", 4) + le32(2) + le16(65) + le16(7) + std::string(20, '\0');
  t += descriptor("NAME", 'C', 6, 0) + "\x0d";
  t += " ALPHA  BRAVO ";
  t += " DEAD1  DEAD2  DEAD3 \x1a";
  dir.write("T.DBF", t);
}

TEST(KovadbLeftover, CheckNamesStagedRecordsAndTheNextAppendRemovesThem) {
  TempDir dir;
  write_killed_append(dir);
  KovadbOutcome r = run_kovadb({"check", dir.file("T.DBF")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "the file has 22 bytes after the last record where its end mark 0x1A should be: 3 records of an append "
            "that did not finish, counted by no reader; the next append or a pack removes them\n");
  // Readers that go by the count never see them.
  r = run_kovadb({"dump", dir.file("T.DBF")});
  EXPECT_EQ(r.out, "NAME,*\nALPHA,\nBRAVO,\n");

  const std::string lines = dir.write("new.txt", "\"NEW\"\r\n");
  r = run_kovadb({"append", dir.file("T.DBF"), "FROM", lines, "DELIMITED"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = run_kovadb({"check", dir.file("T.DBF")});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "ok\n");
  EXPECT_EQ(TempDir::read(dir.file("T.DBF")).size(), 65u + 3 * 7 + 1);
  if (!have_dbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
  EXPECT_EQ(dbfread_names(dir.file("T.DBF")), "ALPHA\nBRAVO\nNEW\n");
}

}  // namespace
}  // namespace kova::test
