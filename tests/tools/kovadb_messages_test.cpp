// What kovadb says when it refuses: the bad value and the rule instead of a
// placeholder, the reason an index is corrupted, a structure "file" that is a folder,
// a key wider than an index holds, a memo text longer than the engine copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kovadb_run.h"
#include "support/dbf_bytes.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

TEST(KovadbMessages, RefusalsNameTheValueTheRuleAndTheReason) {
  TempDir dir;
  const std::string t = dir.file("T.DBF");
  ASSERT_EQ(run_kovadb({"create", t, "-"}, "NAME,C,10\nQTY,N,3\n").code, 0);
  std::ofstream(dir.file("n1.txt")) << "\"A\",12345\r\n";
  KovadbOutcome r = run_kovadb({"append", t, "FROM", dir.file("n1.txt"), "DELIMITED"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("[APPEND FROM QTY \"12345\": wider than N 3,0]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("_1"), std::string::npos) << r.err;

  std::filesystem::create_directory(dir.file("s"));
  r = run_kovadb({"create", dir.file("U.DBF"), dir.file("s")});
  EXPECT_EQ(r.err, "kovadb: the structure file " + dir.file("s") + " is a directory\n");

  r = run_kovadb({"index", t, "NAME+SPACE(300)", dir.file("W.NTX")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the key is 310 bytes wide, an index holds at most 256"), std::string::npos) << r.err;

  std::ofstream(dir.file("ok.txt")) << "\"B\",1\r\n";
  ASSERT_EQ(run_kovadb({"append", t, "FROM", dir.file("ok.txt"), "DELIMITED"}).code, 0);
  ASSERT_EQ(run_kovadb({"index", t, "NAME", dir.file("T.NTX")}).code, 0);
  std::string ix = TempDir::read(dir.file("T.NTX"));
  ix[4096 + 30] ^= 0x55;  // a byte of the first tree page
  dir.write("T.NTX", ix);
  r = run_kovadb({"seek", t, dir.file("T.NTX"), "B"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("index file corrupted " + dir.file("T.NTX") + " [page checksum mismatch]"), std::string::npos)
      << r.err;
}

TEST(KovadbMessages, AMemoTextOver16MegabytesIsRefusedNotCut) {
  TempDir dir;
  // NOTE M 10 naming block 1 of a memo file whose text runs 17 MB before its mark, as
  // another program may write it.
  std::string t = std::string("\x83\x7c\x03\x0f", 4) + le32(1) + le16(65) + le16(11) + std::string(20, '\0');
  t += descriptor("NOTE", 'M', 10, 0) + "\x0d" + "          1" + "\x1a";
  dir.write("M.DBF", t);
  constexpr size_t kLong = 17u << 20;
  {
    std::ofstream m(dir.file("M.DBT"), std::ios::binary);
    std::string head(512, '\0');
    head[0] = static_cast<char>(((kLong + 2) / 512 + 2) & 0xFF);
    head[1] = static_cast<char>((((kLong + 2) / 512 + 2) >> 8) & 0xFF);
    m << head << std::string(kLong, 'x') << "\x1a\x1a";
  }
  KovadbOutcome r = run_kovadb({"dump", dir.file("M.DBF")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("is " + std::to_string(kLong) + " bytes long, more than the 16 MB this program reads"),
            std::string::npos)
      << r.err;
  r = run_kovadb({"check", dir.file("M.DBF")});
  EXPECT_EQ(r.out, "record 1: field NOTE memo text at block 1 is " + std::to_string(kLong) +
                       " bytes long, more than the 16 MB this program reads or copies\n");
}

}  // namespace
}  // namespace kova::test
