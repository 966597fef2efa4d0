// Memo texts: growing and shrinking in place or by appending, long texts, and damaged
// memo files read without reading outside them.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "services/table/dbf_field.h"
#include "services/table/locks.h"
#include "services/table/memo.h"
#include "services/value/error.h"
#include "table_fixture.h"

namespace kova::test {
namespace {

using table::MemoFile;
using table::OpenMode;

uint32_t next_free_in_file(const std::string& path) {
  std::string b = TempDir::read(path);
  return static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8 | static_cast<uint8_t>(b[2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24;
}

struct MemoTable : ::testing::Test {
  TableEnv env;
  std::unique_ptr<table::Table> t;
  void SetUp() override {
    env.create("NOTES.DBF", {{"ID", 'N', 3, 0}, {"NOTE", 'M', 10, 0}});
    t = env.open("NOTES.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(t);
  }
  std::string field_bytes() { return std::string(t->raw(1).bytes, 10); }
  std::string dbt() { return env.dir.file("NOTES.DBT"); }
};

TEST_F(MemoTable, GrowsByAppendingAndShrinksInPlace) {
  ASSERT_TRUE(t->append_blank());
  t->put(1, Value::memo("short"));
  EXPECT_EQ(field_bytes(), "         1");
  // 510 bytes + the two end marks still fit one block: rewritten where it was.
  t->put(1, Value::memo(std::string(510, 'a')));
  EXPECT_EQ(field_bytes(), "         1");
  EXPECT_EQ(next_free_in_file(dbt()), 2u);
  // One more byte needs two blocks: appended, the old block stays as dead space.
  t->put(1, Value::memo(std::string(511, 'b')));
  EXPECT_EQ(field_bytes(), "         2");
  EXPECT_EQ(next_free_in_file(dbt()), 4u);
  EXPECT_EQ(std::filesystem::file_size(dbt()), 4u * 512);
  // Shrinking again stays in the two blocks it has.
  t->put(1, Value::memo("tiny"));
  EXPECT_EQ(field_bytes(), "         2");
  EXPECT_EQ(t->get(1).text(), "tiny");
  EXPECT_EQ(t->get(1).type(), Type::Memo);
  // The empty text is blanks and writes nothing.
  t->put(1, Value::memo(""));
  EXPECT_EQ(field_bytes(), "          ");
  EXPECT_EQ(t->get(1).text(), "");
  EXPECT_EQ(next_free_in_file(dbt()), 4u);
  EXPECT_TRUE(t->check().empty());
}

TEST_F(MemoTable, TextsOfSixtyFourKilobytesAndMore) {
  std::string big;
  for (int i = 0; big.size() < 70000; ++i) big += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(t->append_blank());
  t->put(1, Value::memo(big));
  ASSERT_TRUE(t->append_blank());
  t->put(1, Value::memo("after"));
  uint32_t blocks = static_cast<uint32_t>((big.size() + 2 + 511) / 512);
  EXPECT_EQ(field_bytes(), table::memo_field_text(1 + blocks));
  t.reset();
  t = env.open("NOTES.DBF");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->get(1).text(), big);
  t->go(2);
  EXPECT_EQ(t->get(1).text(), "after");
}

TEST_F(MemoTable, RefusesTheEndMarkInsideAText) {
  ASSERT_TRUE(t->append_blank());
  t->put(1, Value::memo("keep"));
  EXPECT_THROW(t->put(1, Value::memo("bad\x1atext")), RuntimeError);
  EXPECT_EQ(t->get(1).text(), "keep");
  EXPECT_THROW(t->put(1, Value::num(1)), RuntimeError);
}

TEST(MemoFile, DamagedFilesReadWithinTheirBounds) {
  TableEnv env;
  std::string path = env.dir.file("X.DBT");
  std::string file(512, '\0');
  file[0] = 9;  // a next free that lies: only two blocks exist
  file += "one\x1a" + std::string(508, 'x');
  file += "no end mark, the file just stops";
  env.dir.write("X.DBT", file);
  auto m = MemoFile::open(*env.io, path, false);
  EXPECT_EQ(m->read(1), "one");
  EXPECT_EQ(m->read(2), "no end mark, the file just stops");
  EXPECT_EQ(m->read(7), "");
  EXPECT_EQ(m->read(0xFFFFFFFFu), "");
  EXPECT_EQ(m->chain_fault(1), "");
  EXPECT_NE(m->chain_fault(2).find("without its end mark"), std::string::npos);
  EXPECT_NE(m->chain_fault(7).find("beyond the end"), std::string::npos);
  // A text without its end mark owns no blocks for sure: a new one goes to the end,
  // after the larger of the header's next free and the blocks present.
  EXPECT_EQ(m->replace(2, "new"), 9u);
  EXPECT_EQ(m->read(9), "new");
  EXPECT_EQ(m->read(2).rfind("no end mark, the file just stops", 0), 0u);
  // The old text at block 1 was one block: a text that fits is rewritten there.
  EXPECT_EQ(m->replace(1, "uno"), 1u);
  EXPECT_EQ(m->read(1), "uno");
}

// A text at the end of a file another program wrote without padding is rewritten in
// place without the padding: the file keeps its size.
TEST(MemoFile, RewriteInPlaceKeepsToTheFile) {
  TableEnv env;
  std::string file(512, '\0');
  file[0] = 3;
  file += std::string(600, 't') + "\x1a\x1a";
  env.dir.write("Z.DBT", file);
  auto m = MemoFile::open(*env.io, env.dir.file("Z.DBT"), false);
  EXPECT_EQ(m->replace(1, "short"), 1u);
  EXPECT_EQ(m->read(1), "short");
  EXPECT_EQ(std::filesystem::file_size(env.dir.file("Z.DBT")), file.size());
}

// A memo file holding every block number there is: the next text has no number left,
// and the header block is not taken for it.
TEST(MemoFile, NoTextLongerThanSixteenMegabytesIsReadOrStored) {
  TableEnv env;
  std::string path = env.dir.file("H.DBT");
  MemoFile::create(*env.io, path);
  std::error_code ec;
  // Damage: a gigabyte of holes after the header, and no end mark anywhere.
  std::filesystem::resize_file(path, uint64_t{1} << 30, ec);
  if (ec) GTEST_SKIP() << "no room for a sparse file of 1 GiB here: " << ec.message();
  auto m = MemoFile::open(*env.io, path, false);
  EXPECT_EQ(m->read(1).size(), table::kMaxMemoText);
  // Nor is a text stored that could not be read back whole.
  const uint64_t size = std::filesystem::file_size(path);
  EXPECT_THROW(m->replace(0, std::string(table::kMaxMemoText + 1, 'x')), RuntimeError);
  EXPECT_EQ(std::filesystem::file_size(path), size);
  EXPECT_NE(m->chain_fault(1).find("without its end mark"), std::string::npos);
  m.reset();
  std::filesystem::remove(path);
}

TEST(MemoFile, FullFileRefusesANewTextAndKeepsItsHeader) {
  TableEnv env;
  std::string path = env.dir.file("F.DBT");
  MemoFile::create(*env.io, path);
  std::error_code ec;
  std::filesystem::resize_file(path, (uint64_t{1} << 32) * table::kMemoBlock, ec);  // sparse: 2 TiB of holes
  if (ec) GTEST_SKIP() << "no room for a sparse file of 2 TiB here: " << ec.message();
  auto m = MemoFile::open(*env.io, path, false);
  try {
    m->append("one more");
    ADD_FAILURE() << "a text was stored past the last block number";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_EQ(e.os_error(), EFBIG);
  }
  std::ifstream in(path, std::ios::binary);
  std::string head(512, '\0');
  in.read(head.data(), 512);
  EXPECT_EQ(head[0], 1);
  EXPECT_EQ(head.find_first_not_of('\0', 1), 16u);
  EXPECT_EQ(std::filesystem::file_size(path), (uint64_t{1} << 32) * table::kMemoBlock);
  m.reset();
  std::filesystem::remove(path);
}

TEST(MemoFile, AppendUsesTheBlocksInTheFileWhenTheHeaderIsBehind) {
  TableEnv env;
  std::string path = env.dir.file("Y.DBT");
  MemoFile::create(*env.io, path);
  auto m = MemoFile::open(*env.io, path, false);
  EXPECT_EQ(m->append("a"), 1u);
  EXPECT_EQ(m->append("b"), 2u);
  // Another writer's crash left block 3 written but the header at 3 ... or behind.
  std::string bytes = TempDir::read(path);
  bytes[0] = 1;
  bytes += std::string("lost\x1a\x1a") + std::string(506, '\0');
  env.dir.write("Y.DBT", bytes);
  EXPECT_EQ(m->append("c"), 4u);
  EXPECT_EQ(m->read(3), "lost");
  EXPECT_EQ(next_free_in_file(path), 5u);
}

// The next free block of a shared memo file is read and moved under the header lock
// that appends take: while another station holds it, a new text waits, then is
// refused, and neither the record nor the memo file changes.
TEST(MemoFile, ASharedTextWaitsForTheHeaderLockAndIsRefusedWhileItIsHeld) {
  TableEnv env;
  env.create("S.DBF", {{"ID", 'N', 3, 0}, {"NOTE", 'M', 10, 0}});
  auto t = env.open("S.DBF");
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->append_blank());
  t->put(1, Value::memo("first"));
  const std::string dbt = env.dir.file("S.DBT");
  const std::string before = TempDir::read(dbt);

  io::Handle other_handle;
  ASSERT_TRUE(env.io->open(env.dir.file("S.DBF"), io::kWrite, other_handle).ok());
  {
    table::TableLocks other(*env.io, other_handle, env.dir.file("S.DBF"));
    ASSERT_EQ(other.lock_header(), table::LockResult::Ok);
    const int64_t start = env.clock.ticks_ms();
    try {
      t->put(1, Value::memo(std::string(700, 'y')));
      ADD_FAILURE() << "a memo text was written while another station held the header lock";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::LockRequired) << e.what();
    }
    EXPECT_GE(env.clock.ticks_ms() - start, 500) << "refused without waiting for the other station";
    EXPECT_EQ(TempDir::read(dbt), before);
    EXPECT_EQ(t->get(1).text(), "first");
    other.unlock_header();
  }
  env.io->close(other_handle);
  t->put(1, Value::memo(std::string(700, 'x')));
  EXPECT_EQ(t->get(1).text(), std::string(700, 'x'));
  EXPECT_TRUE(t->check().empty());
}

// Files copied from DOS or renamed by other tools may spell the memo file's name in
// any case: it is found as DOS would find it, and a table without one in any
// spelling is an open error.
TEST_F(MemoTable, TheMemoFileIsFoundWhateverTheCaseOfItsName) {
  ASSERT_TRUE(t->append_blank());
  t->put(1, Value::memo("kept"));
  t.reset();
  std::string was = "NOTES.DBT";
  for (const char* name : {"notes.dbt", "Notes.Dbt", "NOTES.dbt", "notes.DBT"}) {
    std::filesystem::rename(env.dir.file(was), env.dir.file(name));
    was = name;
    auto opened = env.open("NOTES.DBF");
    ASSERT_TRUE(opened) << name;
    opened->go(1);
    EXPECT_EQ(opened->get(1).text(), "kept") << name;
  }
  std::filesystem::rename(env.dir.file(was), env.dir.file("NOTES.OLD"));
  EXPECT_THROW(env.open("NOTES.DBF"), RuntimeError);
}

}  // namespace
}  // namespace kova::test
