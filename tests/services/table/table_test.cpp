// Table operations end to end: pack and zap with memos, the check of damaged files,
// a writer killed at every step of an append or a pack, and another reader's view.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "services/files/fault_io.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "support/fault_rounds.h"
#include "table_fixture.h"

namespace kova::test {
namespace {

using table::OpenMode;
using table::OpenStatus;
using table::Table;

// Five records with texts; records 2 and 4 marked deleted.
void fill_example(TableEnv& env, const std::string& name) {
  // A record is 30 bytes: the flag, then 5 + 5 + 8 + 1 + 10 for the fields. The header is 32 + 5 *
  // 32 + 1 = 193 bytes. The sizes and byte offsets in the tests below rest on these two numbers.
  env.create(name, example_fields());
  auto t = env.open(name, OpenMode::Exclusive);
  ASSERT_TRUE(t);
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(t->append_blank());
    t->put(0, Value::chr("R" + std::to_string(i)));
    t->put(1, Value::num(i * 1.5, 1));
    t->put(2, Value::date(date::from_ymd(2024, 1, i)));
    t->put(3, Value::logic(i % 2 == 1));
    // The texts are short and written in record order, so record 2's text lies in memo block 2,
    // which the damage test relies on.
    t->put(4, Value::memo("text of record " + std::to_string(i)));
    if (i % 2 == 0) t->set_deleted(true);
  }
}

TEST(Table, PackKeepsLiveRecordsAndTheirTexts) {
  TableEnv env;
  fill_example(env, "P.DBF");
  auto t = env.open("P.DBF", OpenMode::Exclusive);
  ASSERT_TRUE(t);
  // Pack runs on a table opened exclusively and leaves the same object usable on the rebuilt file,
  // at record 1.
  t->pack();
  EXPECT_EQ(t->record_count(), 3u);
  EXPECT_EQ(t->recno(), 1u);
  const char* names[] = {"R1   ", "R3   ", "R5   "};
  for (uint32_t r = 1; r <= 3; ++r) {
    t->go(r);
    EXPECT_FALSE(t->deleted());
    EXPECT_EQ(t->get(0).text(), names[r - 1]);
    // New record r was old record 2r - 1, so new record 2 must bring the text of old record 3. A
    // memo reference left pointing at the old place would show here.
    EXPECT_EQ(t->get(4).text(), "text of record " + std::to_string(2 * r - 1));
  }
  // Still ours alone, and still writable through the new file.
  std::unique_ptr<Table> other;
  // The exclusive hold has to carry over to the file that replaced the old one, or a second
  // station could open it now.
  EXPECT_EQ(env.try_open("P.DBF", OpenMode::Shared, other), OpenStatus::InUse);
  ASSERT_TRUE(t->append_blank());
  t->put(4, Value::memo("after the pack"));
  EXPECT_TRUE(t->check().empty());
  t.reset();
  // Three kept records and the one just appended: 193 + 4 * 30, and one byte for the end mark, is
  // 314.
  EXPECT_EQ(std::filesystem::file_size(env.dir.file("P.DBF")), 193u + 4 * 30 + 1);
  EXPECT_FALSE(std::filesystem::exists(env.dir.file("P.$PK")));
}

TEST(Table, ZapEmptiesTableAndMemoFile) {
  TableEnv env;
  fill_example(env, "Z.DBF");
  auto t = env.open("Z.DBF", OpenMode::Exclusive);
  ASSERT_TRUE(t);
  t->zap();
  EXPECT_EQ(t->record_count(), 0u);
  EXPECT_TRUE(t->at_phantom());
  // Only the 193 header bytes and the end mark remain.
  EXPECT_EQ(std::filesystem::file_size(env.dir.file("Z.DBF")), 194u);
  // The memo file shrinks to its 512-byte header block.
  EXPECT_EQ(std::filesystem::file_size(env.dir.file("Z.DBT")), 512u);
  ASSERT_TRUE(t->append_blank());
  t->put(4, Value::memo("fresh"));
  // Block numbers start again at 1 after a zap, stored as digits right-aligned in the ten bytes of
  // the field.
  EXPECT_EQ(std::string(t->raw(4).bytes, 10), "         1");
  EXPECT_TRUE(t->check().empty());
}

TEST(Table, PhantomRecordIsBlankAndUnchanged) {
  TableEnv env;
  fill_example(env, "E.DBF");
  auto t = env.open("E.DBF", OpenMode::Exclusive);
  ASSERT_TRUE(t);
  t->go(99);
  EXPECT_TRUE(t->at_phantom());
  // Any move past the end lands on the count plus one, here 5 + 1, not on the 99 asked for.
  EXPECT_EQ(t->recno(), 6u);
  EXPECT_EQ(t->get(0).text(), "     ");
  EXPECT_EQ(t->get(2).day(), kEmptyDate);
  EXPECT_EQ(t->get(4).text(), "");
  // A change on the phantom is dropped without an error and must not append a record.
  t->put(0, Value::chr("nowhere"));
  EXPECT_EQ(t->record_count(), 5u);
  // The example has fields 0 to 4, so index 5 is the first one out of range.
  EXPECT_THROW(t->get(5), RuntimeError);
}

TEST(Table, CheckNamesEachKindOfDamage) {
  TableEnv env;
  fill_example(env, "D.DBF");
  std::string path = env.dir.file("D.DBF");
  std::string bytes = TempDir::read(path);
  // Gives the byte at an offset within record r, counted from 1. Offset 0 is the flag, so QTY
  // starts at 6, SHIPPED at 11, OK at 19 and NOTE at 20. For example rec(4, 19) is byte 193 + 90 +
  // 19 = 302. The replacements below keep lengths equal so that later offsets stay true.
  auto rec = [&](int r, int off) -> char& { return bytes[193 + (r - 1) * 30 + off]; };
  rec(1, 0) = '#';                                  // deleted flag
  bytes.replace(193 + 30 + 6, 5, "1x.5 ");          // QTY of record 2
  bytes.replace(193 + 60 + 11, 8, "20241399");      // SHIPPED of record 3
  rec(4, 19) = 'Q';                                 // OK of record 4
  bytes.replace(193 + 120 + 20, 10, "       999");  // NOTE of record 5: past the memo file
  bytes.pop_back();                                 // the end mark
  env.dir.write("D.DBF", bytes);
  auto t = env.open("D.DBF");
  ASSERT_TRUE(t);
  auto faults = t->check();
  // The fault of the whole file comes first, then those of the records in record order.
  const char* expected[] = {"the end-of-file mark 0x1A after the last record is missing",
                            "record 1: the deleted flag is neither blank nor *",
                            "record 2: field QTY is not a number",
                            "record 3: field SHIPPED is not a date",
                            "record 4: field OK is not a logical",
                            "record 5: field NOTE names memo block 999 beyond the end of the memo file"};
  // The sizes must agree before the loop, which indexes expected by the number of faults found.
  ASSERT_EQ(faults.size(), std::size(expected)) << ::testing::PrintToString(faults);
  for (size_t i = 0; i < faults.size(); ++i) EXPECT_EQ(faults[i], expected[i]);
  // The argument limits how many faults are listed: 3 of the 6 are named and one more line counts
  // the other 3.
  EXPECT_EQ(t->check(3).size(), 4u);  // three faults and the count of the rest
  EXPECT_EQ(t->check(3).back(), "... and 3 more faults");
  // Two records naming one memo text.
  bytes = TempDir::read(path);
  // Byte 193 + 90 + 20 is the NOTE of record 4, which now names block 2, the text of record 2.
  bytes.replace(193 + 90 + 20, 10, "         2");
  env.dir.write("D.DBF", bytes);
  t = env.open("D.DBF");
  ASSERT_TRUE(t);
  faults = t->check();
  ASSERT_FALSE(faults.empty());
  // The earlier damage is still in the file, so only the last fault is compared.
  EXPECT_EQ(faults.back(), "record 4: field NOTE shares memo blocks with record 2 field NOTE");
  // Damage reads as blank values, never as a crash.
  t->go(5);
  // Record 5 still names block 999, which does not exist.
  EXPECT_EQ(t->get(4).text(), "");
}

TEST(Table, WriterKilledDuringAnAppendLeavesATableThatChecks) {
  // Each round builds a fresh table and kills the writer at write n. A round that gets through the
  // whole append sets done, which shows that the crash points have run out.
  kova::test::at_every_call_until_done(50, [](uint64_t n, bool& done) {
    TableEnv env;
    fill_example(env, "C.DBF");
    // The table was filled through the plain I/O, so none of the setup writes can be hit.
    io::FaultIO faults(*env.io);
    std::unique_ptr<Table> t;
    table::OpenOptions o;
    ASSERT_EQ(Table::open(faults, env.clock, env.dir.file("C.DBF"), o, t), OpenStatus::Ok);
    // Just the writes from here on are counted, which makes n a position within the append and its
    // two changes.
    faults.count_only(io::kOpWrite);
    faults.crash_at(n, 7);
    bool finished = false;
    try {
      ASSERT_TRUE(t->append_blank());
      t->put(0, Value::chr("NEW"));
      // 700 characters don't fit one 512-byte block, so the crash can also fall inside a longer
      // memo text.
      t->put(4, Value::memo(std::string(700, 'm')));
      finished = true;
      // The faults are switched off before the table closes, so a write made while closing can't
      // be taken for part of the append.
      faults.reset();
    } catch (const io::SimulatedCrash&) {}
    t.reset();
    auto after = env.open("C.DBF");
    ASSERT_TRUE(after) << "write " << n;
    uint32_t count = after->record_count();
    // The new record is either counted or not; no other count may result from a cut-off append.
    EXPECT_TRUE(count == 5 || count == 6) << "write " << n;
    after->go(3);
    EXPECT_EQ(after->get(4).text(), "text of record 3") << "write " << n;
    std::vector<std::string> found = after->check();
    // A record cut short is the one fault a killed writer may leave; nothing else.
    for (const std::string& f : found)
      EXPECT_TRUE(f.find("record 6") != std::string::npos || f.find("0x1A") != std::string::npos ||
                  f.find("bytes after the last record") != std::string::npos)
          << "write " << n << ": " << f;
    done = finished;
  });
}

// The rounds work as for the append, but over the rebuild of a whole table. Whichever call is the
// last one made, the name must lead to a complete table, old or new, with the memo texts that
// belong to it.
TEST(Table, WriterKilledDuringAPackLeavesTheOldOrTheNewTable) {
  kova::test::at_every_call_until_done(50, [](uint64_t n, bool& done) {
    TableEnv env;
    fill_example(env, "K.DBF");
    io::FaultIO faults(*env.io);
    std::unique_ptr<Table> t;
    table::OpenOptions o;
    o.mode = OpenMode::Exclusive;
    ASSERT_EQ(Table::open(faults, env.clock, env.dir.file("K.DBF"), o, t), OpenStatus::Ok);
    // Reads, size queries and stats are left out, so every other kind of call is a crash point,
    // not just writes.
    faults.count_only(io::kOpAll & ~(io::kOpRead | io::kOpSize | io::kOpStat));
    faults.crash_at(n, 40);
    bool finished = false;
    try {
      t->pack();
      finished = true;
      faults.reset();  // the pack is through: closing is no longer part of it
    } catch (const io::SimulatedCrash&) {}
    t.reset();
    auto after = env.open("K.DBF");
    ASSERT_TRUE(after) << "call " << n;
    uint32_t count = after->record_count();
    EXPECT_TRUE(count == 5 || count == 3) << "call " << n;
    after->go(2);
    // Record 2 tells the two tables apart: in the old one it is R2, in the packed one the former
    // R3. A table paired with the wrong memo file would show a different text.
    EXPECT_EQ(after->get(4).text(), count == 5 ? "text of record 2" : "text of record 3") << "call " << n;
    // The dead packer's work file is named by the check, and the next exclusive open
    // removes it.
    const bool left_work = std::filesystem::exists(env.dir.file("K.$PK"));
    const std::vector<std::string> faults_after = after->check();
    const std::vector<std::string> work_note = {
        "the work file " + env.dir.file("K.$PK") + " (" +
        std::to_string(left_work ? std::filesystem::file_size(env.dir.file("K.$PK")) : 0) +
        " bytes) of a pack that did not finish lies beside the table; the "
        "next exclusive open or pack removes it"};
    // The check may report the leftover work file and nothing else; with no such file it must
    // report nothing.
    EXPECT_EQ(faults_after, left_work ? work_note : std::vector<std::string>{}) << "call " << n;
    // The shared handle has to go first, as it would stand in the way of the exclusive open.
    after.reset();
    // The table is closed again at the end of this statement, as nothing keeps the pointer.
    ASSERT_TRUE(env.open("K.DBF", OpenMode::Exclusive)) << "call " << n;
    EXPECT_FALSE(std::filesystem::exists(env.dir.file("K.$PK"))) << "call " << n;
    done = finished;
  });
}

TEST(Table, AFailedWriteRaisesAndLeavesTheRecordAsTheFileHasIt) {
  TableEnv env;
  fill_example(env, "W.DBF");
  io::FaultIO faults(*env.io);
  std::unique_ptr<Table> t;
  table::OpenOptions o;
  ASSERT_EQ(Table::open(faults, env.clock, env.dir.file("W.DBF"), o, t), OpenStatus::Ok);
  // The table is open in shared mode, so the record is locked before it is changed.
  ASSERT_TRUE(t->lock_record());
  faults.count_only(io::kOpWrite);
  // The failure must last beyond the first write, because three changes and an append are each
  // expected to raise.
  faults.fail_at(1, ENOSPC, true);
  // The plus turns each lambda into a plain function pointer. Without it the three would have
  // different types and could not stand in one list.
  for (auto change : {+[](Table& x) { x.put(0, Value::chr("LOST")); }, +[](Table& x) { x.set_deleted(true); },
                      +[](Table& x) { x.put(4, Value::memo("a longer text that needs a new place")); }}) {
    try {
      change(*t);
      ADD_FAILURE() << "a failed write went unnoticed";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.os_error(), ENOSPC);
      // The error must also say what it concerns, not just carry the system's error number.
      EXPECT_EQ(e.subject().empty(), false);
    }
  }
  // The record buffer must not keep a change that never reached the file, or the next read would
  // show "LOST".
  EXPECT_EQ(t->get(0).text(), "R1   ");
  EXPECT_FALSE(t->deleted());
  EXPECT_EQ(t->get(4).text(), "text of record 1");
  EXPECT_THROW(t->append_blank(), RuntimeError);
  // The failed append also leaves the position and the count where they were.
  EXPECT_EQ(t->recno(), 1u);
  EXPECT_EQ(t->record_count(), 5u);
  // The failed append keeps no lock on the record it could not count.
  EXPECT_FALSE(t->locks().holds_record_lock(6));
  faults.reset();
  EXPECT_TRUE(t->check().empty());
}

TEST(Table, ReadAheadServesTheSameRecordsAndDropsAtChangesAndLocks) {
  TableEnv env;
  env.create("RA.DBF", {{"ID", 'N', 6, 0}, {"PAD", 'C', 200, 0}});
  {
    // The exclusive writer lives in its own block, so it is closed before the two shared opens.
    auto w = env.open("RA.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(w);
    for (int i = 1; i <= 1000; ++i) {
      ASSERT_TRUE(w->append_blank());
      w->put(0, Value::num(i));
    }
  }
  auto a = env.open("RA.DBF");
  auto b = env.open("RA.DBF");
  ASSERT_TRUE(a && b);
  a->set_read_ahead(true);
  double sum = 0;
  for (uint32_t r = 1; r <= a->record_count(); ++r) {
    a->go(r);
    sum += a->get(0).number();
  }
  // The sum of 1 to 1000 is 500500; a record served twice or skipped from a block would change it.
  EXPECT_DOUBLE_EQ(sum, 1000.0 * 1001 / 2);
  a->go(1001);
  EXPECT_TRUE(a->at_phantom());
  a->go(10);
  // Another station changes record 11; locking it shows the change, not the block.
  b->go(11);
  ASSERT_TRUE(b->lock_record());
  b->put(0, Value::num(-11));
  b->unlock();
  // Record 11 is locked while record 10 is still current, so the fresh read must come with the
  // move that follows.
  ASSERT_TRUE(a->lock_record_also(11));
  a->go(11);
  EXPECT_DOUBLE_EQ(a->get(0).number(), -11);
  // Our own change is seen at once, as well.
  a->put(0, Value::num(-110));
  // Moving away and back makes the value come from the file or the block, not from the record
  // buffer that was just changed.
  a->go(12);
  a->go(11);
  EXPECT_DOUBLE_EQ(a->get(0).number(), -110);
  a->set_read_ahead(false);
}

TEST(Table, ReadRecordsCopiesCountedRecordsAndSeesAnotherStationsAppend) {
  TableEnv env;
  fill_example(env, "RR.DBF");
  auto a = env.open("RR.DBF");
  auto b = env.open("RR.DBF");
  ASSERT_TRUE(a && b);
  const size_t len = a->header().record_len;
  a->go(2);
  // The question marks show which bytes read_records leaves untouched.
  std::string out(8 * len, '?');
  ASSERT_EQ(a->read_records(2, 8, out.data()), 4u);  // records 2 to 5, the count ends it
  // Records come as raw bytes, flag first, and deleted ones are not skipped.
  EXPECT_EQ(out.substr(0, 1), "*");
  EXPECT_EQ(out.substr(1, 5), "R2   ");
  // Record 5 is the fourth one copied, so it starts at 3 * len, and its name one byte later.
  EXPECT_EQ(out.substr(3 * len + 1, 5), "R5   ");
  EXPECT_EQ(out.substr(4 * len), std::string(4 * len, '?'));
  EXPECT_EQ(a->recno(), 2u);  // the record buffer stays
  EXPECT_EQ(a->get(0).text(), "R2   ");
  ASSERT_TRUE(b->append_blank());
  b->put(0, Value::chr("R6"));
  b->unlock();
  // Reading from record 5 now finds two records, so the count is taken anew and not kept from the
  // open.
  EXPECT_EQ(a->read_records(5, 8, out.data()), 2u);
  EXPECT_EQ(out.substr(len + 1, 5), "R6   ");
  // A start past the end or at record 0 copies nothing and returns 0 instead of raising.
  EXPECT_EQ(a->read_records(7, 1, out.data()), 0u);
  EXPECT_EQ(a->read_records(0, 1, out.data()), 0u);
}

TEST(Table, AFileReplacedByAPackIsOpenedAgainByName) {
  TableEnv env;
  fill_example(env, "M.DBF");
  std::string bytes = TempDir::read(env.dir.file("M.DBF"));
  bytes[0] = '\0';
  // The mark goes right after the first 12 header bytes, which hold version, date, count and the
  // two lengths.
  bytes.replace(12, 10, "KOVA-MOVED");
  env.dir.write("M.DBF", bytes);
  std::unique_ptr<Table> t;
  // The name still leads to the marked file, so opening it again can't help, and the result is
  // InUse.
  EXPECT_EQ(env.try_open("M.DBF", OpenMode::Shared, t), OpenStatus::InUse);
}

TEST(Table, AnotherReaderSeesTheSameRecords) {
  // The test needs Python with the dbfread module and is skipped where that is absent.
  if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0) GTEST_SKIP() << "python3-dbfread missing";
  TableEnv env;
  fill_example(env, "READ.DBF");
  const std::string script =
      "import dbfread,sys\n"
      "t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')\n"
      "print([f.name for f in t.fields])\n"
      "for r in t: print(repr(list(r.values())))\n"
      "print(len(t.deleted))\n";
  env.dir.write("read.py", script);
  std::string cmd = "/usr/bin/python3 " + env.dir.file("read.py") + " " + env.dir.file("READ.DBF");
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // A failing script makes the exit status nonzero, and what it printed up to then is shown.
  ASSERT_EQ(pclose(p), 0) << out;
  // The reader lists the three live records with typed values and reports the two deleted ones as
  // the count in the last line.
  EXPECT_EQ(out,
            "['NAME', 'QTY', 'SHIPPED', 'OK', 'NOTE']\n"
            "['R1', 1.5, datetime.date(2024, 1, 1), True, 'text of record 1']\n"
            "['R3', 4.5, datetime.date(2024, 1, 3), True, 'text of record 3']\n"
            "['R5', 7.5, datetime.date(2024, 1, 5), True, 'text of record 5']\n"
            "2\n");
}

}  // namespace
}  // namespace kova::test
