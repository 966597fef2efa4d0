// APPEND BLANK and the REPLACE after it in a work area with indexes: the keys move in
// one journaled change per index, and a writer that dies at any write leaves every
// counted record listed in every index and no entry for a record nobody counts.
#include "services/files/fault_io.h"
#include "services/table/index_check.h"
#include "support/fault_rounds.h"
#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class AreaAppendIndex : public WorkspaceTest {
 protected:
  void SetUp() override {
    make_customers();
    ASSERT_TRUE(ws.use(path("CUST")));
    ws.current().index_on("NAME", path("CNAME"), false);
    ws.current().index_on("STR(CODE,5)+NAME", path("CCODE"), false);
    ws.close_all();
  }
  UseOptions both() const { return UseOptions{{path("CNAME"), path("CCODE")}, "", false}; }
};

TEST_F(AreaAppendIndex, ReplaceAfterAppendMovesEachKeyInOneChange) {
  io::FaultIO counting(*io);
  Station s(counting, clock);
  ASSERT_TRUE(s.ws.use(path("CUST"), both()));
  Area& a = s.ws.current();
  ASSERT_TRUE(a.flock());
  ASSERT_TRUE(a.append_blank());
  counting.count_only(io::kOpWrite, ".NTX");
  a.replace({{"NAME", c("Baker")}, {"CODE", n(9)}, {"SINCE", d(2024, 4, 1)}});
  const uint64_t index_writes = counting.calls();
  counting.count_only(io::kOpWrite, ".DBF");
  a.replace({{"NAME", c("Baxter")}, {"CODE", n(8)}, {"SINCE", d(2024, 4, 2)}});
  EXPECT_EQ(counting.calls(), 1u);  // the record once, whatever the number of fields
  // A change of one key is a journal, the header naming it, the page and the closing
  // header: both indexes changed, each in one such change.
  EXPECT_LE(index_writes, 2u * 4u);
  a.unlock();
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{2, 5, 6, 4, 3, 1}));
  a.set_order(2);
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{2, 3, 1, 5, 4, 6}));
  for (const char* ix : {"CNAME", "CCODE"}) EXPECT_TRUE(check_index(s.ws, a.number(), path(ix)).empty()) << ix;
}

TEST_F(AreaAppendIndex, AWriterDyingAtAnyWriteLeavesNoRecordMissingFromAnIndex) {
  kova::test::at_every_call_until_done(80, [&](uint64_t step, bool& finished) {
    io::FaultIO faulty(*io);
    {
      Station s(faulty, clock);
      ASSERT_TRUE(s.ws.use(path("CUST"), both()));
      faulty.count_only(io::kOpWrite);
      faulty.crash_at(step, 5);
      try {
        Area& a = s.ws.current();
        ASSERT_TRUE(a.flock());
        ASSERT_TRUE(a.append_blank());
        a.replace({{"NAME", c("New" + std::to_string(step))}, {"CODE", n(7)}});
        a.unlock();
        finished = faulty.calls() < step;
      } catch (const io::SimulatedCrash&) {}
    }
    const std::string when = "crash at write " + std::to_string(step);
    Station fresh(*io, clock);
    ASSERT_TRUE(fresh.ws.use(path("CUST"), both())) << when;
    Area& a = fresh.ws.current();
    for (const char* ix : {"CNAME", "CCODE"}) {
      for (const std::string& f : check_index(fresh.ws, a.number(), path(ix)))
        EXPECT_EQ(f.find("missing"), std::string::npos) << when << ": " << f;
    }
    // The next append starts from whatever the crash left.
    ASSERT_TRUE(a.flock()) << when;
    ASSERT_TRUE(a.append_blank()) << when;
    a.replace({{"NAME", c("Next" + std::to_string(step))}});
    a.unlock();
    // An entry left for a record the crash kept uncounted is taken over by it now. (A
    // death inside REPLACE, between the record and its index, may leave that record
    // under its old key: named by the check, mended by REINDEX.)
    for (const char* ix : {"CNAME", "CCODE"}) {
      for (const std::string& f : check_index(fresh.ws, a.number(), path(ix)))
        EXPECT_NE(f.find("listed under the wrong key"), std::string::npos) << when << ": " << f;
    }
  });
}

}  // namespace
}  // namespace kova::table::test
