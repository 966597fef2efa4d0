// Changing records through a work area: APPEND BLANK refused by another station,
// a REPLACE that fails half-way, DELETE / RECALL, and a damaged index at USE.
#include <fstream>

#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class AreaChange : public WorkspaceTest {
 protected:
  void SetUp() override {
    make_customers();
    ASSERT_TRUE(ws.use(path("CUST")));
    ws.current().index_on("NAME", path("CNAME"), false);
  }
  Area& a() { return ws.current(); }
};

TEST_F(AreaChange, AppendBlankRefusedWhileAnotherStationHoldsTheFile) {
  Station other(*io, clock);
  ASSERT_TRUE(other.ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", false}));
  ASSERT_TRUE(other.ws.current().flock());
  EXPECT_FALSE(a().append_blank());
  EXPECT_TRUE(ws.neterr());
  EXPECT_EQ(a().lastrec(), 5u);
  other.ws.unlock_all();
  ASSERT_TRUE(a().append_blank());
  EXPECT_FALSE(ws.neterr());
  // The new record is ours: the other station cannot lock it until we let go.
  other.ws.current().go_to(6);
  EXPECT_FALSE(other.ws.current().lock());
  a().replace("NAME", Value::chr("Zed"));
  a().unlock();
  EXPECT_TRUE(other.ws.current().lock());
  EXPECT_TRUE(other.ws.current().seek(Value::chr("Zed")));
  EXPECT_EQ(a().index_file(1)->check(), "");
}

TEST_F(AreaChange, ReplaceFailingHalfWayKeepsTheIndexTrue) {
  a().go_to(1);
  ASSERT_TRUE(a().lock());
  try {
    a().replace({{"NAME", Value::chr("Aaron")}, {"CODE", Value::num(123456)}});
    FAIL() << "overflow stored";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "field numeric overflow");
  }
  // NAME was stored before CODE failed: the index follows it.
  EXPECT_EQ(text_of(a(), "NAME"), "Aaron     ");
  EXPECT_EQ(a().index_file(1)->check(), "");
  EXPECT_EQ(walk(a()).front(), 1u);
  EXPECT_TRUE(a().seek(Value::chr("Aaron")));
  EXPECT_FALSE(a().seek(Value::chr("Smith")));
  EXPECT_THROW(a().replace("NOSUCH", Value::chr("x")), RuntimeError);
  // REPLACE on the phantom record changes nothing.
  a().go_bottom();
  a().skip();
  a().replace("NAME", Value::chr("Ghost"));
  EXPECT_FALSE(a().seek(Value::chr("Ghost")));
  EXPECT_EQ(a().lastrec(), 5u);
}

TEST_F(AreaChange, DeleteAndRecallUnderTheLock) {
  a().go_to(3);
  ASSERT_TRUE(a().lock());
  a().delete_record();
  EXPECT_TRUE(st.eval("DELETED()").truth());
  a().recall();
  EXPECT_FALSE(a().deleted());
  a().unlock();
  EXPECT_THROW(a().recall(), RuntimeError);
}

TEST_F(AreaChange, DamagedIndexAtUseLeavesTheAreaClosed) {
  ws.close_current();
  {
    std::fstream f(path("CNAME.NTX"), std::ios::in | std::ios::out | std::ios::binary);
    f.write(std::string(64, 'X').data(), 64);
  }
  try {
    ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", false});
    FAIL() << "damaged index opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::IndexCorrupted);
  }
  EXPECT_FALSE(ws.used());
  // The table itself is untouched and the index can be built again.
  ASSERT_TRUE(ws.use(path("CUST")));
  a().index_on("NAME", path("CNAME"), false);
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{2, 5, 4, 3, 1}));
}

}  // namespace
}  // namespace kova::table::test
