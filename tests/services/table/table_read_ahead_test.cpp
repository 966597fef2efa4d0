// Moves in record order read records in blocks: every move still shows the record as
// the file holds it, our own changes included, and a second station's changes are
// seen after a lock, a moment later, or (appends) as soon as the count grows.
#include <gtest/gtest.h>

#include <vector>

#include "services/files/fault_io.h"
#include "table_fixture.h"

namespace kova::test {
namespace {

using table::OpenMode;
using table::Table;

constexpr uint32_t kRecords = 600;

// ID N 6 and a wide PAD field, so a block holds far fewer records than the table.
void make_numbered(TableEnv& env, const std::string& name) {
  env.create(name, {{"ID", 'N', 6, 0}, {"PAD", 'C', 200, 0}});
  auto w = env.open(name, OpenMode::Exclusive);
  ASSERT_TRUE(w);
  for (uint32_t i = 1; i <= kRecords; ++i) {
    ASSERT_TRUE(w->append_blank());
    w->put(0, Value::num(i));
  }
}

double id(Table& t) { return t.get(0).number(); }

TEST(TableReadAhead, MovesInAnyPatternShowTheRecordsAsWritten) {
  TableEnv env;
  make_numbered(env, "X.DBF");
  auto t = env.open("X.DBF", OpenMode::Exclusive);
  ASSERT_TRUE(t);
  std::vector<double> want(kRecords + 1);
  for (uint32_t r = 1; r <= kRecords; ++r) want[r] = r;
  // Long runs in order (blocks grow), jumps, steps back, changes inside a block.
  uint32_t r = 1;
  for (int step = 0; step < 3000; ++step) {
    if (step % 97 == 0)
      r = static_cast<uint32_t>((step * 7919) % kRecords) + 1;
    else if (step % 13 == 0 && r > 1)
      --r;
    else
      r = r % kRecords + 1;
    t->go(r);
    ASSERT_FALSE(t->at_phantom());
    ASSERT_EQ(id(*t), want[r]) << "record " << r << " at step " << step;
    if (step % 11 == 0) {
      want[r] = -static_cast<double>(step);
      t->put(0, Value::num(want[r]));
    }
    if (step % 31 == 0) {
      // A change a few records ahead, inside the block now held.
      uint32_t ahead = r + 3 <= kRecords ? r + 3 : r;
      t->go(ahead);
      want[ahead] = 900000 - step;
      Value v = Value::num(want[ahead]);
      t->put_many({{0, &v}});
      t->go(r);
    }
  }
  // Appended records are read too, once counted; past the end is the phantom.
  ASSERT_TRUE(t->append_blank());
  t->put(0, Value::num(4242));
  for (r = kRecords - 5; r <= kRecords + 1; ++r) t->go(r);
  EXPECT_DOUBLE_EQ(id(*t), 4242);
  t->go(kRecords + 2);
  EXPECT_TRUE(t->at_phantom());
  EXPECT_TRUE(t->check().empty());
}

TEST(TableReadAhead, AScanReadsLargeBlocksAndAJumpReadsOneRecord) {
  TableEnv env;
  make_numbered(env, "B.DBF");
  io::FaultIO faults(*env.io);
  std::unique_ptr<Table> t;
  table::OpenOptions o;
  o.mode = OpenMode::Exclusive;
  ASSERT_EQ(Table::open(faults, env.clock, env.dir.file("B.DBF"), o, t), table::OpenStatus::Ok);
  faults.count_only(io::kOpRead);
  for (uint32_t r = 1; r <= kRecords; ++r) t->go(r);
  // 600 records of 207 bytes: 2 single reads, then blocks of 8, 16, ... up to 316.
  EXPECT_LE(faults.calls(), 10u);
  faults.count_only(io::kOpRead);
  for (uint32_t r : {500u, 20u, 300u, 7u}) {
    t->go(r);
    EXPECT_DOUBLE_EQ(id(*t), r);
  }
  EXPECT_EQ(faults.calls(), 4u);
}

TEST(TableReadAhead, ASecondStationsChangesAreNotHiddenByABlock) {
  TableEnv env;
  make_numbered(env, "S.DBF");
  auto a = env.open("S.DBF");
  auto b = env.open("S.DBF");
  ASSERT_TRUE(a && b);
  for (uint32_t r = 1; r <= 10; ++r) a->go(r);  // a block past record 20 is held now
  auto change = [&](uint32_t r, double v) {
    b->go(r);
    ASSERT_TRUE(b->lock_record());
    b->put(0, Value::num(v));
    b->unlock();
  };
  // After LOCK the record is read again from the file.
  change(11, -11);
  a->go(11);
  ASSERT_TRUE(a->lock_record());
  EXPECT_DOUBLE_EQ(id(*a), -11);
  a->unlock();
  for (uint32_t r = 12; r <= 14; ++r) a->go(r);
  // A moment later a move in order reads the file again, lock or not.
  change(16, -16);
  env.clock.advance_ms(1000);
  a->go(15);
  a->go(16);
  EXPECT_DOUBLE_EQ(id(*a), -16);
  // FLOCK drops the block too.
  for (uint32_t r = 17; r <= 20; ++r) a->go(r);
  change(22, -22);
  ASSERT_TRUE(a->lock_file());
  a->go(21);
  a->go(22);
  EXPECT_DOUBLE_EQ(id(*a), -22);
  a->unlock();
  // Records another station appends are read once the header counts them.
  for (uint32_t r = kRecords - 20; r <= kRecords; ++r) a->go(r);
  ASSERT_TRUE(b->append_blank());
  b->put(0, Value::num(777));
  b->unlock();
  a->go(kRecords + 1);
  ASSERT_FALSE(a->at_phantom());
  EXPECT_DOUBLE_EQ(id(*a), 777);
  // Our own change under a lock is what we read back.
  a->go(30);
  ASSERT_TRUE(a->lock_record());
  a->put(0, Value::num(-30));
  a->unlock();
  for (uint32_t r = 28; r <= 31; ++r) a->go(r);
  a->go(30);
  EXPECT_DOUBLE_EQ(id(*a), -30);
}

}  // namespace
}  // namespace kova::test
