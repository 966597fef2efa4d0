// A failed write or a dead writer at each write of APPEND FROM and COPY TO: the table
// appended to keeps all of the new records or none, with sound files and indexes; a
// copy leaves either the complete new table or the earlier one, and no work files.
#include "copy_fixture.h"
#include "services/files/fault_io.h"
#include "services/table/copy.h"
#include "services/table/copy_append.h"
#include "support/fault_rounds.h"

namespace kova::table::test {
namespace {

class CopyFault : public CopyTest {
 protected:
  void SetUp() override {
    make("SRC.DBF", {{"NAME", 'C', 8, 0}, {"NOTE", 'M', 10, 0}, {"QTY", 'N', 5, 0}},
         {{c("one"), Value::memo("text of one"), n(1)},
          {c("two"), Value(), n(2)},
          {c("three"), Value::memo(std::string(600, 't')), n(3)}});
    make("DST.DBF", {{"NAME", 'C', 8, 0}, {"NOTE", 'M', 10, 0}, {"QTY", 'N', 5, 0}},
         {{c("old"), Value::memo("old text"), n(0)}});
    ASSERT_TRUE(ws.use(path("DST")));
    ws.current().index_on("NAME", path("DNAME"), false);
    ws.close_all();
  }
  std::vector<std::string> files() {
    std::vector<io::DirEntry> list;
    io->list(dir.path(), list);
    std::vector<std::string> names;
    for (const io::DirEntry& e : list) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CopyFault, AppendFromKeepsAllOrNothing) {
  const std::vector<std::string> before = records("DST.DBF");
  kova::test::at_every_call_until_done(199, [&](uint64_t n, bool& finished) {
    for (bool crash : {false, true}) {
      SCOPED_TRACE(std::string(crash ? "crash" : "failure") + " at write " + std::to_string(n));
      io::FaultIO faulty(*io);
      {
        Station s(faulty, clock);
        ASSERT_TRUE(s.ws.use(path("DST"), UseOptions{{path("DNAME")}, "", false}));
        faulty.count_only(io::kOpWrite);
        if (crash)
          faulty.crash_at(n, 5);
        else
          faulty.fail_at(n, EIO);
        try {
          EXPECT_EQ(append_from(s.ws, path("SRC"), {}), 3u);
          EXPECT_EQ(s.ws.current().index_file(1)->entry_count(), 4u);
          if (!crash) finished = true;
        } catch (const RuntimeError&) {
          // The pointer is back on the record it was on, not on one that was staged.
          EXPECT_EQ(s.ws.current().recno(), 1u);
          EXPECT_EQ(s.ws.current().table().get(0).text(), "old     ");
        } catch (const io::SimulatedCrash&) {}
      }
      const std::vector<std::string> after = records("DST.DBF");
      ASSERT_TRUE(after.size() == 1 || after.size() == 4) << after.size();
      EXPECT_EQ(after[0], before[0]);
      std::unique_ptr<Table> t;
      OpenOptions o;
      o.read_only = true;
      ASSERT_EQ(Table::open(*io, clock, path("DST.DBF"), o, t), OpenStatus::Ok);
      // A dead writer may leave staged bytes that no header counts: the check names
      // them and nothing else.
      for (const std::string& fault : t->check())
        EXPECT_TRUE(crash && (fault.find("after the last record") != std::string::npos)) << fault;
      t.reset();
      {
        // The index stays sound; entries of records never counted are REINDEX work.
        Station s(*io, clock);
        ASSERT_TRUE(s.ws.use(path("DST"), UseOptions{{path("DNAME")}, "", false}));
        EXPECT_EQ(s.ws.current().index_file(1)->check(), "");
        // Keys are listed before the count: a counted record is never missing.
        if (after.size() == 4) {
          EXPECT_EQ(s.ws.current().index_file(1)->entry_count(), 4u);
        }
      }
      // Back to the one old record for the next round.
      if (after.size() != 1) {
        Station s(*io, clock);
        ASSERT_TRUE(s.ws.use(path("DST"), UseOptions{{path("DNAME")}, "", true}));
        s.ws.current().go_to(1);
        for (uint32_t r = 2; r <= 4; ++r) {
          s.ws.current().go_to(r);
          s.ws.current().delete_record();
        }
        s.ws.current().pack();
      }
    }
  });
}

TEST_F(CopyFault, CopyToLeavesTheOldTargetOrTheNewOne) {
  ASSERT_TRUE(ws.use(path("SRC")));
  ASSERT_EQ(copy_to(ws, path("OUT")), 3u);
  const std::string old_dbf = file_text("OUT.DBF");
  ws.close_all();
  ASSERT_TRUE(ws.use(path("DST")));
  const std::vector<std::string> listing = files();
  kova::test::at_every_call_until_done(199, [&](uint64_t n, bool& finished) {
    SCOPED_TRACE("failure at write " + std::to_string(n));
    io::FaultIO faulty(*io);
    Station s(faulty, clock);
    ASSERT_TRUE(s.ws.use(path("DST")));
    faulty.count_only(io::kOpWrite | io::kOpRename | io::kOpSync);
    faulty.fail_at(n, ENOSPC);
    try {
      copy_to(s.ws, path("OUT"), {});
      finished = true;
      EXPECT_EQ(records("OUT.DBF"), records("DST.DBF"));
    } catch (const RuntimeError&) {
      const std::string now = file_text("OUT.DBF");
      EXPECT_TRUE(now == old_dbf || records("OUT.DBF") == records("DST.DBF"));
    }
    s.ws.close_all();
    EXPECT_EQ(files(), listing);
  });
}

}  // namespace
}  // namespace kova::table::test
