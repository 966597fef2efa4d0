// Whether a table file is held by some open of it: shared or exclusive opens of other
// stations count; a closed table, a plain file and a missing one do not.
#include "services/table/file_use.h"

#include <gtest/gtest.h>

#include <fstream>

#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class FileUse : public WorkspaceTest {};

TEST_F(FileUse, OnlyAnOpenTableCountsAsHeld) {
  make_customers();
  Station other(*io, clock);
  const std::string file = path("CUST.DBF");
  EXPECT_FALSE(open_elsewhere(*io, file));
  for (bool exclusive : {false, true}) {
    UseOptions opts;
    opts.exclusive = exclusive;
    ASSERT_TRUE(other.ws.use(file, opts));
    EXPECT_TRUE(open_elsewhere(*io, file)) << exclusive;
    other.ws.close_current();
    EXPECT_FALSE(open_elsewhere(*io, file));
  }
  std::ofstream(path("PLAIN.TXT")) << "text";
  EXPECT_FALSE(open_elsewhere(*io, path("PLAIN.TXT")));
  EXPECT_FALSE(open_elsewhere(*io, path("MISSING.DBF")));
}

}  // namespace
}  // namespace kova::table::test
