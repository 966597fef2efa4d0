// A PACK or ZAP that fails part-way: the station keeps working on the table as the
// disk has it, its indexes are rebuilt to match or closed, its memo file stays open,
// and no work file is left beside the table.
#include <cerrno>
#include <filesystem>

#include "fault_fixture.h"

namespace kova::faults {
namespace {

// The files beside the table other than the three of the fixture.
std::vector<std::string> strays(const LogFiles& files) {
  std::vector<std::string> out;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(files.path("LOG.DBF")).parent_path())) {
    const std::string name = e.path().filename().string();
    if (name != "LOG.DBF" && name != "LOG.DBT" && name != "LNAME.NTX") out.push_back(name);
  }
  return out;
}

// Appends a record with a name and a text, and reads them back through the index.
void expect_station_works_on(table::Area& a, const std::string& when) {
  ASSERT_TRUE(a.append_blank()) << when;
  a.replace({{"NAME", Value::chr("AFTER")}, {"NOTE", Value::memo("text after the failure")}});
  EXPECT_EQ(a.table().get(a.table().field_index("NOTE")).text(), "text after the failure") << when;
  a.go_top();
  uint32_t seen = 0;
  for (; !a.eof() && seen < 100; a.skip()) ++seen;
  EXPECT_EQ(seen, a.lastrec()) << when;
}

struct Case {
  const char* change;
  unsigned ops;
  const char* file;      // the part of the path the failing call names
  uint32_t count_after;  // the records the table holds afterwards
  bool index_kept;       // whether the station still has its index open
};

TEST(PackFault, TheStationWorksOnAndItsIndexesMatchTheTable) {
  const Case cases[] = {
      // The new table file cannot be written: the table stays as it was, and the
      // indexes emptied beforehand are rebuilt from it.
      {"pack", io::kOpWrite, ".$PK", 5, true},
      {"zap", io::kOpRename, ".$PK", 5, true},
      // The table is replaced but its index cannot be rebuilt: the index is closed.
      {"pack", io::kOpWrite, "LNAME", 3, false},
      // The table is emptied but its memo file cannot be: the old one stays in use.
      {"zap", io::kOpWrite, ".$PM", 0, true},
      {"zap", io::kOpRename, ".$PM", 0, true},
  };
  LogFiles files;
  for (const Case& c : cases) {
    const std::string when =
        std::string(c.change) + ", failing " + io::op_name(static_cast<io::Op>(c.ops)) + " of " + c.file;
    SCOPED_TRACE(when);
    files.restore();
    io::FaultIO faulty(*files.io);
    {
      Station s(faulty, files.clock);
      ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(true))) << when;
      table::Area& a = s.ws.current();
      faulty.count_only(c.ops, c.file);
      faulty.fail_at(1, ENOSPC, !c.index_kept);
      try {
        std::string(c.change) == "pack" ? a.pack() : a.zap();
        ADD_FAILURE() << when << ": no failure reported";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.os_error(), ENOSPC) << when << ": " << e.what();
      }
      faulty.reset();
      EXPECT_EQ(a.lastrec(), c.count_after) << when;
      EXPECT_EQ(a.index_key(1), c.index_kept ? "NAME" : "") << when;
      expect_station_works_on(a, when);
      EXPECT_EQ(strays(files), std::vector<std::string>{}) << when;
    }
    Afterwards after = look_afterwards(files);
    ASSERT_TRUE(after.opened) << when;
    EXPECT_EQ(after.count, c.count_after + 1) << when;
    EXPECT_EQ(after.table_faults, std::vector<std::string>{}) << when;
    if (c.index_kept)
      EXPECT_EQ(after.index_faults, std::vector<std::string>{}) << when;
    else
      EXPECT_EQ(after.index_faults, std::vector<std::string>{"LNAME.NTX: index file corrupted"}) << when;
    ASSERT_FALSE(after.notes.empty()) << when;
    EXPECT_EQ(after.notes.back(), "text after the failure") << when;
  }
}

}  // namespace
}  // namespace kova::faults
