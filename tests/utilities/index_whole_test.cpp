// An index that replaces an older file of its name is built whole first: a build that
// fails on the way (a full disk) leaves the older index byte for byte, and no work file;
// another station's work file beside it is neither written nor taken.
#include "utilities/index_whole.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/fault_io.h"
#include "services/files/posix_io.h"
#include "services/table/workspace.h"
#include "services/value/error.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"
#include "support/temp_dir.h"

namespace kova::table {
namespace {

// A workspace of its own over the file seam the test injects faults into.
struct Station {
  Station(io::FileIO& io, Clock& clock) : ws(io, clock) {
    ws.use_expressions(vars, funcs, errors);
    register_table_functions(funcs, ws);
  }
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  Workspace ws;
};

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(IndexWhole, AFailedBuildLeavesTheOlderIndexAsItWas) {
  kova::test::TempDir dir;
  auto path = [&](const std::string& name) { return dir.file(name); };
  std::unique_ptr<io::FileIO> posix = io::make_posix_io();
  VirtualClock clock{LocalTime{2024, 3, 15, 10, 0, 0, 0}};
  Table::create(*posix, clock, path("CUST.DBF"), {{"NAME", 'C', 10, 0}, {"CODE", 'N', 5, 0}});
  {
    std::unique_ptr<Table> t;
    ASSERT_EQ(Table::open(*posix, clock, path("CUST.DBF"), {}, t), OpenStatus::Ok);
    ASSERT_TRUE(t->lock_file());
    for (auto [name, code] : {std::pair{"Smith", 2}, {"Adams", 1}, {"Jones", 3}}) {
      ASSERT_TRUE(t->append_blank());
      t->put(0, Value::chr(name));
      t->put(1, Value::num(code));
    }
  }
  io::FaultIO faults(*posix);
  Station station(faults, clock);
  const std::string ntx = path("CUST.NTX");
  ASSERT_TRUE(station.ws.use(path("CUST.DBF"), {}));
  station.ws.current().index_on("NAME", ntx, false);
  station.ws.current().set_index({});
  const std::string before = bytes_of(ntx);
  // Another station's build of the same index, under way.
  const std::string theirs = path("CUST.$$$");
  std::ofstream(theirs, std::ios::binary) << "another station's index under way";
  auto no_work_file_of_ours = [&] {
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().extension() == ".$$$" && e.path() != theirs) return false;
    return true;
  };

  faults.count_only(io::kOpWrite, ".$$$");
  faults.fail_at(1, ENOSPC, true);
  EXPECT_THROW(utilities::index_on_whole(faults, station.ws.current(), "STR(CODE,5)", ntx), RuntimeError);
  faults.reset();
  EXPECT_EQ(bytes_of(ntx), before);
  EXPECT_TRUE(no_work_file_of_ours());

  utilities::index_on_whole(faults, station.ws.current(), "STR(CODE,5)", ntx);
  EXPECT_EQ(station.ws.current().index_key(1), "STR(CODE,5)");
  Area& area = station.ws.current();
  area.go_top();
  EXPECT_EQ(area.recno(), 2u);  // Adams, code 1
  EXPECT_TRUE(no_work_file_of_ours());
  EXPECT_EQ(bytes_of(theirs), "another station's index under way");
}

}  // namespace
}  // namespace kova::table
