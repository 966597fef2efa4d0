// kovadb's append, index and seek run as a program on hand-made tables: text and table
// sources, indexes kept up to date, seeks by text, number and date, and the messages
// and exit codes of bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "kovadb_run.h"
#include "support/dbf_bytes.h"

namespace kova::test {
namespace {

using Outcome = KovadbOutcome;
Outcome kovadb(const std::vector<std::string>& words) { return run_kovadb(words); }

// T.DBF: NAME C 5, QTY N 5,1, WHEN D 8, OK L 1, written byte by byte with the given
// records (each 20 bytes, deleted flag first).
void write_table(const TempDir& dir, const std::vector<std::string>& records) {
  // The header length 161 is 32 bytes of header, four descriptors of 32 bytes and the closing
  // 0x0d; the record length 20 is the deleted flag and 5 + 5 + 8 + 1 bytes of fields. Both must
  // follow a change of the descriptors below.
  std::string t = std::string("\x03\x7c\x03\x0f", 4) + le(static_cast<uint32_t>(records.size()), 4) + le(161, 2) +
                  le(20, 2) + std::string(20, '\0');
  t += descriptor("NAME", 'C', 5, 0) + descriptor("QTY", 'N', 5, 1) + descriptor("WHEN", 'D', 8, 0) +
       descriptor("OK", 'L', 1, 0) + "\x0d";
  // Records go in unchecked, so each must have exactly 20 bytes: a blank flag, "Zed  ", " 99.0",
  // "19991231" and "F" make the record of Zed.
  for (const std::string& r : records) t += r;
  t += "\x1a";
  dir.write("T.DBF", t);
}

// Zed is record 1, and the text adds Bob, Ann and Bobby as 2 to 4. A seek prints the record
// number, then the values with the deleted mark last.
TEST(KovadbCopy, AppendTextIndexAndSeek) {
  TempDir dir;
  write_table(dir, {" Zed   99.019991231F"});
  // The 0x1a after the last line must not count as a fourth record, and Ann's empty date must stay
  // blank.
  dir.write("IN.TXT", "\"Bob\",12.5,20240315,T\r\n\"Ann\",-1,,F\r\n\"Bobby\",3,20230101,T\r\n\x1a");
  Outcome r = kovadb({"append", dir.file("T"), "FROM", dir.file("IN.TXT"), "DELIMITED"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "appended 3 records to " + dir.file("T.DBF") + "\n");

  r = kovadb({"index", dir.file("T"), "NAME", dir.file("TNAME")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "indexed 4 records on NAME into " + dir.file("TNAME.NTX") + "\n");
  r = kovadb({"seek", dir.file("T"), dir.file("TNAME"), "Bob"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "2\nBob,12.5,2024-03-15,T,\n");
  // A partial key is enough: Bobb finds Bobby. Bob is also the start of Bobby, but the shorter
  // name sorts first, so the seek above stops at record 2.
  r = kovadb({"seek", dir.file("T"), dir.file("TNAME.NTX"), "Bobb"});
  EXPECT_EQ(r.out, "4\nBobby,3.0,2023-01-01,T,\n");
  r = kovadb({"seek", dir.file("T"), dir.file("TNAME"), "Carl"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "not found\n");

  ASSERT_EQ(kovadb({"index", dir.file("T"), "QTY", dir.file("TQTY")}).code, 0);
  // The argument is read as the index's key type: -1 as a number here, and below a date with or
  // without dashes.
  EXPECT_EQ(kovadb({"seek", dir.file("T"), dir.file("TQTY"), "-1"}).out, "3\nAnn,-1.0,,F,\n");
  ASSERT_EQ(kovadb({"index", dir.file("T"), "WHEN", dir.file("TWHEN")}).code, 0);
  EXPECT_EQ(kovadb({"seek", dir.file("T"), dir.file("TWHEN"), "1999-12-31"}).out, "1\nZed,99.0,1999-12-31,F,\n");
  EXPECT_EQ(kovadb({"seek", dir.file("T"), dir.file("TWHEN"), "20240315"}).out.substr(0, 2), "2\n");
  r = kovadb({"seek", dir.file("T"), dir.file("TQTY"), "abc"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("not a value of the index's key type"), std::string::npos) << r.err;
}

TEST(KovadbCopy, AppendKeepsTheNamedIndexesAndTakesTables) {
  TempDir dir;
  write_table(dir, {" Zed   99.019991231F", "*Amy    1.0        T"});
  // The keys are in upper case, so the names cat and dog added later are found as CAT and DOG.
  ASSERT_EQ(kovadb({"index", dir.file("T"), "UPPER(NAME)", dir.file("TUP"), "--unique"}).code, 0);
  // The same records again from the table itself under another name, and SDF lines.
  const std::string copy = TempDir::read(dir.file("T.DBF"));
  dir.write("SRC.DBF", copy);
  // Both source records count, the deleted Amy too, and become 3 and 4; the SDF lines after them
  // are therefore 5 and 6.
  Outcome r = kovadb({"append", dir.file("T"), "FROM", dir.file("SRC"), "--index", dir.file("TUP")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "appended 2 records to " + dir.file("T.DBF") + "\n");
  // SDF fields stand at fixed columns: "cat  " and "  2.5" take five characters each, then come
  // the date and the flag. The line "dog" ends early and leaves the other fields blank.
  dir.write("IN.SDF", "cat    2.520240101T\r\ndog\r\n");
  r = kovadb({"append", dir.file("T"), "from", dir.file("IN.SDF"), "SDF", "--index", dir.file("TUP")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(kovadb({"seek", dir.file("T"), dir.file("TUP"), "CAT"}).out, "5\ncat,2.5,2024-01-01,T,\n");
  EXPECT_EQ(kovadb({"seek", dir.file("T"), dir.file("TUP"), "DOG"}).out, "6\ndog,,,F,\n");
  // Unique: the second Zed stays out of the index, the first is found.
  EXPECT_EQ(kovadb({"seek", dir.file("T"), dir.file("TUP"), "ZED"}).out.substr(0, 2), "1\n");
  EXPECT_EQ(kovadb({"seek", dir.file("T"), dir.file("TUP"), "AMY"}).out, "2\nAmy,1.0,,T,*\n");
  r = kovadb({"check", dir.file("T")});
  EXPECT_EQ(r.code, 0) << r.out;
}

// Exit code 2 stands for a command line that does not fit the usage, 1 for a well-formed command
// that fails.
TEST(KovadbCopy, BadInputIsRefusedAndChangesNothing) {
  TempDir dir;
  write_table(dir, {" Zed   99.019991231F"});
  const std::string before = TempDir::read(dir.file("T.DBF"));
  struct Case {
    std::vector<std::string> words;
    int code;
    const char* says;
  };
  dir.write("BAD.TXT", "\"ok\",1,20240101,T\r\n\"bad\",2,20241399,T\r\n");
  // 123456 has six digits, and QTY is only five characters wide.
  dir.write("WIDE.TXT", "\"wide\",123456\r\n");
  // The order matters: the last seek names X after two index commands on X have failed, so its
  // open error also shows that they left no index that opens.
  for (const Case& k : std::vector<Case>{
           {{"append", dir.file("T"), "FROM"}, 2, "usage: kovadb append"},
           {{"append", dir.file("T"), "INTO", dir.file("BAD.TXT")}, 2, "usage"},
           {{"append", dir.file("T"), "FROM", dir.file("BAD.TXT"), "CSV"}, 2, "usage"},
           {{"append", dir.file("T"), "FROM", dir.file("BAD.TXT"), "DELIMITED"}, 1, "BAD.TXT line 2"},
           {{"append", dir.file("T"), "FROM", dir.file("WIDE.TXT"), "DELIMITED"}, 1, "field numeric overflow"},
           {{"append", dir.file("T"), "FROM", dir.file("NONE.TXT"), "SDF"}, 1, "open error"},
           {{"append", dir.file("T"), "FROM", dir.file("NONE")}, 1, "open error"},
           {{"append", dir.file("NONE"), "FROM", dir.file("BAD.TXT"), "SDF"}, 1, "open error"},
           {{"index", dir.file("T"), "NAME"}, 2, "usage: kovadb index"},
           {{"index", dir.file("T"), "NAME +", dir.file("X")}, 1, "syntax error"},
           {{"index", dir.file("T"), "NOSUCH", dir.file("X")}, 1, "NOSUCH"},
           {{"seek", dir.file("T"), dir.file("X")}, 2, "usage: kovadb seek"},
           {{"seek", dir.file("T"), dir.file("X"), "a"}, 1, "open error"},
       }) {
    Outcome r = kovadb(k.words);
    EXPECT_EQ(r.code, k.code) << k.words[0] << " " << k.says << ": " << r.err;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
  }
  EXPECT_EQ(TempDir::read(dir.file("T.DBF")), before);
}

// Two kovadb processes append to one table and one index at once. Their records may fall in any
// order, so the checks rely on no record number.
TEST(KovadbCopy, StationsAppendingAtOnceTakeTurns) {
  TempDir dir;
  write_table(dir, {});
  std::string a, b;
  for (int i = 0; i < 30000; ++i) {
    // QTY reaches 999, which as 999.0 just fills its five characters. From i = 10000 on a name has
    // six characters, one more than NAME holds, and the append must still succeed.
    a += "\"a" + std::to_string(i) + "\"," + std::to_string(i % 1000) + "\r\n";
    b += "\"b" + std::to_string(i) + "\"," + std::to_string(i % 1000) + "\r\n";
  }
  dir.write("A.TXT", a);
  dir.write("B.TXT", b);
  ASSERT_EQ(kovadb({"index", dir.file("T"), "NAME", dir.file("TNAME")}).code, 0);
  // Each thread writes only its own outcome, and both are read after the joins.
  Outcome ra, rb;
  std::thread first([&] {
    ra = kovadb({"append", dir.file("T"), "FROM", dir.file("A.TXT"), "DELIMITED", "--index", dir.file("TNAME")});
  });
  std::thread second([&] {
    rb = kovadb({"append", dir.file("T"), "FROM", dir.file("B.TXT"), "DELIMITED", "--index", dir.file("TNAME")});
  });
  first.join();
  second.join();
  EXPECT_EQ(ra.code, 0) << ra.err;
  EXPECT_EQ(rb.code, 0) << rb.err;
  Outcome check = kovadb({"check", dir.file("T"), dir.file("TNAME.NTX")});
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_EQ(kovadb({"seek", dir.file("T"), dir.file("TNAME"), "b2999"}).code, 0);
  EXPECT_EQ(kovadb({"seek", dir.file("T"), dir.file("TNAME"), "a2999"}).code, 0);
  // 30000 records from each station: if one wrote over records of the other, the total would be
  // lower.
  EXPECT_NE(kovadb({"info", dir.file("T")}).out.find("records: 60000\n"), std::string::npos);
}

}  // namespace
}  // namespace kova::test
