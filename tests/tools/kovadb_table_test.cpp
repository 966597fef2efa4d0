// kovadb's table commands run as a program: info, dump, create, check and pack on
// small tables written byte by byte, with their exit codes and messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kovadb_run.h"
#include "support/dbf_bytes.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

using Outcome = KovadbOutcome;

// Returns only after the program has ended, so a test can read or rewrite the table files straight
// afterwards.
Outcome kovadb(const std::vector<std::string>& words, const std::string& input = "") {
  return run_kovadb(words, input);
}

// NAME C 5, QTY N 5,1, SHIPPED D 8, OK L 1, NOTE M 10 with three records, the second
// one deleted, and its memo file.
void write_example(const TempDir& dir) {
  // The header length is 32 bytes, five descriptors of 32 and the closing 0x0d: 32 + 160 + 1 =
  // 193. A record is the deletion mark and the widths 5 + 5 + 8 + 1 + 10, so 30. Both must be
  // changed along with the fields below.
  std::string t = std::string("\x83\x7c\x03\x0f", 4) + le(3, 4) + le(193, 2) + le(30, 2) + std::string(20, '\0');
  t += descriptor("NAME", 'C', 5, 0) + descriptor("QTY", 'N', 5, 1) + descriptor("SHIPPED", 'D', 8, 0) +
       descriptor("OK", 'L', 1, 0) + descriptor("NOTE", 'M', 10, 0) + "\x0d";
  // A blank mark, "ABC  ", " 12.5", the date, T, and the memo's block number 1 right-justified in
  // ten columns.
  t += " ABC   12.520240315T         1";
  t += "*" + std::string(29, ' ');
  // The comma and the quote in NAME make the CSV dump quote the field, and -3.0 stands at the left
  // of its column, so its blank to cut is a trailing one. The blank NOTE means no memo.
  t += std::string(" ") + "A,\"B " + "-3.0 " + std::string(8, ' ') + "F" + std::string(10, ' ');
  t += "\x1a";
  dir.write("EX.DBF", t);
  // Two blocks of 512 bytes: the header, whose first number is the next free block (2), and block
  // 1 with the text. The 11 bytes put at 512 are nine of text and the two 0x1a that end it.
  std::string m(1024, '\0');
  m[0] = 2;
  m[16] = 3;
  m.replace(512, 11, "Hi\r\nthere\x1a\x1a");
  dir.write("EX.DBT", m);
}

TEST(KovadbTable, CreateThenInfo) {
  TempDir dir;
  // Five lines for three fields: the blank line and the one starting with # are skipped, CR LF and
  // LF endings mix, and NOTE leaves out its decimals, which info then shows as 0.
  const std::string structure = dir.write("s.txt", "NAME,C,5,0\r\nQTY,N,5,1\n\n# a memo\nNOTE,M,10\n");
  Outcome r = kovadb({"create", dir.file("NEW.DBF"), structure});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "created " + dir.file("NEW.DBF") + " with 3 fields\n");
  // The name is given without .DBF and still finds the table. The lengths follow from the fields:
  // 32 + 3 * 32 + 1 = 129 and 1 + 5 + 5 + 10 = 21.
  r = kovadb({"info", dir.file("NEW")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "version: 0x83\n"
            "fields: 3\n"
            "records: 0\n"
            "header length: 129\n"
            "record length: 21\n"
            "NAME C 5 0\n"
            "QTY N 5 1\n"
            "NOTE M 10 0\n");
  // An existing table is never overwritten.
  r = kovadb({"create", dir.file("NEW.DBF"), structure});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("exists already"), std::string::npos);
}

TEST(KovadbTable, CreateRefusesBadStructures) {
  TempDir dir;
  const struct {
    const char* lines;
    const char* says;
  } cases[] = {{"NAME;C;5\n", "structure line 1"},
               {"A,C,5\nB,N,x\n", "structure line 2"},
               {"A,Q,5\n", "the type is one of C, N, D, L, M"},
               {"A,C,5\na,C,5\n", "appears twice"},
               {"", "at least one field"}};
  // The "-" takes the structure from standard input. The second case shows that lines are counted
  // from 1, the fourth that field names differing only in case are the same name.
  for (const auto& c : cases) {
    Outcome r = kovadb({"create", dir.file("BAD.DBF"), "-"}, c.lines);
    EXPECT_EQ(r.code, 1) << c.lines;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.lines << " -> " << r.err;
  }
  EXPECT_EQ(kovadb({"create", dir.file("BAD.DBF"), dir.file("missing.txt")}).code, 1);
}

TEST(KovadbTable, DumpAsCsvAndSdf) {
  TempDir dir;
  write_example(dir);
  Outcome r = kovadb({"dump", dir.file("EX.DBF")});
  ASSERT_EQ(r.code, 0) << r.err;
  // The last column holds * for a deleted record. Blanks around values are cut, the date gets its
  // dashes, and a value with a comma, quote or line break is quoted with its quotes doubled.
  EXPECT_EQ(r.out,
            "NAME,QTY,SHIPPED,OK,NOTE,*\n"
            "ABC,12.5,2024-03-15,T,\"Hi\r\nthere\",\n"
            ",,,F,,*\n"
            "\"A,\"\"B\",-3.0,,F,,\n");
  r = kovadb({"dump", dir.file("EX.DBF"), "--sdf"});
  ASSERT_EQ(r.code, 0) << r.err;
  // SDF keeps the full widths, 5 + 5 + 8 + 1 = 19 columns a line. It leaves out the memo field and
  // the deletion mark, so the deleted record is just 19 blanks.
  EXPECT_EQ(r.out, std::string("ABC   12.520240315T\r\n") + std::string(19, ' ') + "\r\n" + "A,\"B -3.0 " +
                       std::string(8, ' ') + "F\r\n\x1a");
}

// More records than one block of reading and one block of writing holds: every
// record once, in order; NULs read as blanks (trailing ones cut); a record the file
// cuts short is left out.
TEST(KovadbTable, DumpOfALargeTableCrossesBlocks) {
  TempDir dir;
  constexpr int kRecords = 100000;
  // The header promises 100000 records of 1 + 12 + 5 = 18 bytes, but the loop below writes 99999
  // whole ones.
  std::string t = std::string("\x03\x7c\x03\x0f", 4) + le(kRecords, 4) + le(97, 2) + le(18, 2) + std::string(20, '\0');
  t += descriptor("NAME", 'C', 12, 0) + descriptor("QTY", 'N', 5, 0) + "\x0d";
  std::string csv = "NAME,QTY,*\n", sdf;
  for (int i = 1; i < kRecords; ++i) {
    std::string name = "N" + std::to_string(i), shown = name;
    if (i % 7 == 0) {
      // The length 2 is needed: without it the string would end at the NUL and be empty.
      name += std::string("\0x", 2);  // a NUL inside
      shown += " x";
    }
    // Runs after the NUL step so that the quotes enclose everything: record 77 holds N77, a NUL,
    // "x," and is shown as "N77 x,".
    if (i % 11 == 0) {
      name += ",";
      shown = "\"" + shown + ",\"";
    }
    // The longest name is N99999 with three characters added, 9 of 12, so the padding count cannot
    // fall below zero. Every fifth record is padded with NULs instead of blanks.
    std::string field = name + std::string(12 - name.size(), i % 5 == 0 ? '\0' : ' ');
    std::string qty = std::to_string(i % 1000);
    t += " " + field + std::string(5 - qty.size(), ' ') + qty;
    csv += shown + "," + qty + ",\n";
    std::string sdf_name = field;
    for (char& c : sdf_name)
      if (c == '\0') c = ' ';
    sdf += sdf_name + std::string(5 - qty.size(), ' ') + qty + "\r\n";
  }
  t += " N100000";  // the last record, cut short
  dir.write("BIG.DBF", t);
  Outcome r = kovadb({"dump", dir.file("BIG.DBF")});
  ASSERT_EQ(r.code, 0) << r.err;
  // Compared as a plain truth value so that a failure prints two sizes and not the whole of both
  // texts.
  EXPECT_TRUE(r.out == csv) << r.out.size() << " bytes, " << csv.size() << " expected";
  r = kovadb({"dump", dir.file("BIG.DBF"), "--sdf"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out == sdf + "\x1a") << r.out.size() << " bytes, " << sdf.size() + 1 << " expected";
}

TEST(KovadbTable, CheckAndPack) {
  TempDir dir;
  write_example(dir);
  Outcome r = kovadb({"check", dir.file("EX.DBF")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "ok\n");
  r = kovadb({"pack", dir.file("EX.DBF")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "packed " + dir.file("EX.DBF") + ": 2 records kept, 1 removed\n");
  r = kovadb({"dump", dir.file("EX.DBF")});
  EXPECT_EQ(r.out,
            "NAME,QTY,SHIPPED,OK,NOTE,*\n"
            "ABC,12.5,2024-03-15,T,\"Hi\r\nthere\",\n"
            "\"A,\"\"B\",-3.0,,F,,\n");

  std::string bytes = TempDir::read(dir.file("EX.DBF"));
  // Packing has moved the third record up to second place. The offset is the header, record 1,
  // then the deletion mark and NAME (1 + 5), which turns "-3.0 " into "x3.0 ".
  bytes[193 + 30 + 6] = 'x';  // QTY of record 2
  dir.write("EX.DBF", bytes);
  r = kovadb({"check", dir.file("EX.DBF")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "record 2: field QTY is not a number\n");

  dir.write("TEXT.DBF", "just some words\r\n");
  r = kovadb({"check", dir.file("TEXT.DBF")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("not a table"), std::string::npos) << r.out;
}

TEST(KovadbTable, BadInvocations) {
  TempDir dir;
  // The first element spells out its type because the bare lists after it give the compiler
  // nothing to deduce one from.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"info"},
                                                {"dump"},
                                                {"dump", "a", "b"},
                                                {"create", "x"},
                                                {"check"},
                                                {"pack"},
                                                {"zap"}}) {
    Outcome r = kovadb(words);
    // Exit code 2 stands for a wrongly worded command, 1 for a well-formed one that fails, as the
    // missing file below does.
    EXPECT_EQ(r.code, 2) << words[0];
    EXPECT_NE(r.err.find("usage: kovadb " + words[0]), std::string::npos) << r.err;
  }
  Outcome r = kovadb({"dump", dir.file("NONE.DBF")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kova::test
