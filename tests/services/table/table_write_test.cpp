// Writing records: REPLACE of many fields in one write, keeping the values before a
// refused one, and memo numbers kept inside a memo field of another width than 10.
#include <gtest/gtest.h>

#include <filesystem>

#include "services/files/fault_io.h"
#include "services/table/memo.h"
#include "services/value/error.h"
#include "table_fixture.h"

namespace kova::test {
namespace {

using table::OpenMode;
using table::Table;

TEST(TablePutMany, OneWriteForTheRecordAndTheValuesBeforeARefusedOneKept) {
  TableEnv env;
  env.create("P.DBF", {{"NAME", 'C', 8, 0}, {"QTY", 'N', 3, 0}, {"CODE", 'C', 4, 0}, {"NOTE", 'M', 10, 0}});
  {
    auto w = env.open("P.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(w && w->append_blank());
  }
  io::FaultIO faults(*env.io);
  std::unique_ptr<Table> t;
  ASSERT_EQ(Table::open(faults, env.clock, env.dir.file("P.DBF"), {}, t), table::OpenStatus::Ok);
  ASSERT_TRUE(t->lock_record());
  const Value name = Value::chr("BOLT"), qty = Value::num(12), code = Value::chr("AB");
  faults.count_only(io::kOpWrite, ".DBF");
  t->put_many({{0, &name}, {1, &qty}, {2, &code}});
  EXPECT_EQ(faults.calls(), 1u);
  // A memo text goes to the memo file; the record is still written once.
  const Value note = Value::memo("a note"), qty2 = Value::num(5);
  faults.count_only(io::kOpWrite, ".DBF");
  t->put_many({{3, &note}, {1, &qty2}});
  EXPECT_EQ(faults.calls(), 1u);
  // QTY 1234 is too wide: NAME before it is stored, CODE after it is not.
  const Value name2 = Value::chr("NUT"), wide = Value::num(1234), code2 = Value::chr("ZZ");
  try {
    t->put_many({{0, &name2}, {1, &wide}, {2, &code2}});
    ADD_FAILURE() << "the overflow went unnoticed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::FieldNumericOverflow);
  }
  t.reset();
  auto after = env.open("P.DBF");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->get(0).text(), "NUT     ");
  EXPECT_DOUBLE_EQ(after->get(1).number(), 5);
  EXPECT_EQ(after->get(2).text(), "AB  ");
  EXPECT_EQ(after->get(3).text(), "a note");
  EXPECT_TRUE(after->check().empty());
}

TEST(TableWrite, AMemoFieldOfFourBytesTakesItsNumberInItsOwnWidth) {
  TableEnv env;
  // NAME C 5 and NOTE M 4 as another writer laid them out, NOTE the last field.
  std::string bytes = header_bytes(0x83, 1, {descriptor("NAME", 'C', 5, 0), descriptor("NOTE", 'M', 4, 0)}, 10);
  bytes += " ABCDE    ";
  bytes += '\x1a';
  env.dir.write("W4.DBF", bytes);
  table::MemoFile::create(*env.io, env.dir.file("W4.DBT"));
  {
    auto t = env.open("W4.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(t);
    t->put(1, Value::memo("first text"));
    const Value name = Value::chr("XY"), note = Value::memo("second text");
    t->put_many({{1, &note}, {0, &name}});
    EXPECT_EQ(t->get(1).text(), "second text");
  }
  EXPECT_EQ(std::filesystem::file_size(env.dir.file("W4.DBF")), bytes.size());
  auto t = env.open("W4.DBF");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->get(0).text(), "XY   ");
  EXPECT_EQ(t->get(1).text(), "second text");
  EXPECT_EQ(t->record_count(), 1u);
}

}  // namespace
}  // namespace kova::test
