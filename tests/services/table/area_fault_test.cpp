// A write that fails, or a writer that dies, at each step of APPEND BLANK and REPLACE
// in an indexed work area: afterwards the table and its index open, their checks pass
// (or name only an uncounted record at the end), and the index lists table records.
#include <cerrno>

#include "services/files/fault_io.h"
#include "support/fault_rounds.h"
#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class AreaFault : public WorkspaceTest {
 protected:
  void SetUp() override {
    make_customers();
    ASSERT_TRUE(ws.use(path("CUST")));
    ws.current().index_on("NAME", path("CNAME"), false);
    ws.close_all();
  }

  // Opens the table and index afresh (through the real seam) and checks them.
  void expect_whole(const std::string& when) {
    Station fresh(*io, clock);
    ASSERT_TRUE(fresh.ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", false})) << when;
    Area& a = fresh.ws.current();
    // A record written before its count may be left past the counted ones: the check
    // names that tail, and nothing else.
    for (const std::string& f : a.table().check())
      EXPECT_NE(f.find("after the last record"), std::string::npos) << when << ": " << f;
    EXPECT_EQ(a.index_file(1)->check(), "") << when;
    std::vector<uint32_t> seen = walk(a);
    EXPECT_GE(seen.size(), 5u) << when;  // nothing that was there is lost
    for (uint32_t r : seen) EXPECT_LE(r, a.lastrec()) << when;
  }
};

TEST_F(AreaFault, EveryWriteOfAppendAndReplace) {
  for (bool crash : {false, true}) {
    kova::test::at_every_call_until_done(60, [&](uint64_t n, bool& finished) {
      io::FaultIO faulty(*io);
      {
        Station s(faulty, clock);
        ASSERT_TRUE(s.ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", false}));
        faulty.count_only(io::kOpWrite);
        if (crash)
          faulty.crash_at(n, 3);
        else
          faulty.fail_at(n, EIO);
        try {
          Area& a = s.ws.current();
          ASSERT_TRUE(a.append_blank());
          a.replace({{"NAME", Value::chr("Mid" + std::to_string(n))}, {"CODE", Value::num(7)}});
          a.go_to(2);
          ASSERT_TRUE(a.lock());
          a.replace("NAME", Value::chr("Zz" + std::to_string(n)));
          finished = faulty.calls() < n;  // the fault never came: every step passed
        } catch (const RuntimeError&) {
        } catch (const io::SimulatedCrash&) {}
      }
      expect_whole((crash ? "crash at write " : "failure at write ") + std::to_string(n));
    });
  }
}

}  // namespace
}  // namespace kova::table::test
