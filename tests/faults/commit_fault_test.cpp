// COMMIT puts the table, its memo file and each open index on the disk, and a sync
// that fails on any of them is reported with that file's name and the host's code.
#include <cerrno>

#include "fault_fixture.h"

namespace kova::faults {
namespace {

class CommitFault : public FaultyStation {};

TEST_F(CommitFault, EveryFileIsSyncedAndEachFailureIsReported) {
  table::Area& a = s.ws.current();
  a.go_to(3);
  ASSERT_TRUE(a.lock());
  a.replace({{"NAME", Value::chr("SYNCED")}, {"NOTE", Value::memo("a committed text")}});

  for (const char* file : {"LOG.DBF", "LOG.DBT", "LNAME.NTX"}) {
    faulty.count_only(io::kOpSync, file);
    a.commit();
    EXPECT_EQ(faulty.calls(), 1u) << file << " was not synced";
  }
  for (const char* file : {"LOG.DBF", "LOG.DBT", "LNAME.NTX"}) {
    faulty.count_only(io::kOpSync, file);
    faulty.fail_at(1, EIO);
    try {
      a.commit();
      ADD_FAILURE() << "the failed sync of " << file << " went unreported";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::OpenError) << file;
      EXPECT_EQ(e.os_error(), EIO) << file;
      EXPECT_NE(e.subject().find(file), std::string::npos) << file << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace kova::faults
