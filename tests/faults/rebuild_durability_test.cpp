// PACK and ZAP replace the table (and ZAP the memo file) by renaming a new file over
// it. A rename can reach the disk before the data of the file it names, so each new
// file is synced after its last write and before the rename, and the directory after.
// A killed process cannot show the difference (its writes stay in the page cache);
// a power cut can, so the order is checked on the calls themselves.
#include "fault_fixture.h"

namespace kova::faults {
namespace {

// For every rename in the log: the renamed file's last write, then its sync, then the
// rename, then a sync of the directory it lands in.
std::vector<std::string> unsafe_renames(const std::vector<io::CallRecord>& log) {
  std::vector<std::string> faults;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].op != io::kOpRename) continue;
    const std::string& rec = log[i].path;
    const std::string from = rec.substr(0, rec.find(" -> "));
    const std::string to = rec.substr(rec.find(" -> ") + 4);
    bool synced = false, written = false;
    for (size_t j = 0; j < i; ++j) {
      if (log[j].path != from) continue;
      if (log[j].op == io::kOpWrite) synced = false, written = true;
      if (log[j].op == io::kOpSync) synced = true;
    }
    if (!written || !synced) faults.push_back(rec + ": renamed before its data were synced");
    const std::string dir = to.substr(0, to.find_last_of('/'));
    bool dir_synced = false;
    for (size_t j = i + 1; j < log.size(); ++j) dir_synced |= log[j].op == io::kOpSyncDir && log[j].path == dir;
    if (!dir_synced) faults.push_back(rec + ": the directory was not synced after it");
  }
  return faults;
}

TEST(RebuildDurability, EachNewFileIsSyncedBeforeItsNameReplacesTheOld) {
  LogFiles files;
  const struct {
    const char* name;
    size_t renames;
    void (*run)(table::Area&);
  } rebuilds[] = {
      {"pack", 1, [](table::Area& a) { a.pack(); }},
      {"zap", 2, [](table::Area& a) { a.zap(); }},
  };
  for (const auto& rb : rebuilds) {
    files.restore();
    io::FaultIO logged(*files.io);
    Station s(logged, files.clock);
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(true))) << rb.name;
    logged.reset();
    rb.run(s.ws.current());
    EXPECT_EQ(logged.count_of(io::kOpRename), rb.renames) << rb.name;
    EXPECT_EQ(unsafe_renames(logged.log()), std::vector<std::string>{}) << rb.name;
  }
}

}  // namespace
}  // namespace kova::faults
