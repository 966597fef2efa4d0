// INDEX ON over a shared table holds the file lock while it reads the keys, so no
// other station's append can slip past the new index.
#include <gtest/gtest.h>

#include "services/table/area.h"
#include "services/value/error.h"
#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class IndexOnSharedTest : public WorkspaceTest {};

TEST_F(IndexOnSharedTest, OtherStationsCannotAppendWhileTheKeysAreRead) {
  make_customers();
  Station other{*io, clock};
  ASSERT_TRUE(ws.use(path("CUST.DBF")));
  ASSERT_TRUE(other.ws.use(path("CUST.DBF")));
  int refused = 0, calls = 0;
  ws.current().index_on("NAME", path("CUSTNAME.NTX"), false, [&](uint32_t, uint32_t) {
    ++calls;
    if (!other.ws.current().append_blank()) ++refused;
  });
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(refused, calls);
  EXPECT_FALSE(ws.current().table().locks().holds_file());  // let go afterwards
  EXPECT_TRUE(other.ws.current().append_blank());
}

TEST_F(IndexOnSharedTest, AFileLockHeldElsewhereIsWaitedForThenRefused) {
  make_customers();
  Station other{*io, clock};
  ASSERT_TRUE(ws.use(path("CUST.DBF")));
  ASSERT_TRUE(other.ws.use(path("CUST.DBF")));
  ASSERT_TRUE(other.ws.current().table().lock_file());
  const int64_t before = clock.ticks_ms();
  try {
    ws.current().index_on("NAME", path("CUSTNAME.NTX"), false);
    FAIL() << "built without the file lock";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::LockRequired);
  }
  EXPECT_GE(clock.ticks_ms() - before, 4000);
}

}  // namespace
}  // namespace kova::table::test
