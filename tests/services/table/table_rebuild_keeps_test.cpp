// ZAP and PACK rebuild by rename: through symbolic links they replace the files the
// names resolve to and leave the links, the new files keep the old ones' mode, and a
// file with other hard links is refused before anything changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "services/value/error.h"
#include "table_fixture.h"

namespace kova::test {
namespace {

namespace fs = std::filesystem;
using table::OpenMode;

// The example table with two records and their memo texts.
void fill_example(TableEnv& env, const std::string& name) {
  env.create(name, example_fields());
  auto t = env.open(name, OpenMode::Exclusive);
  ASSERT_TRUE(t);
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(t->append_blank());
    t->put(0, Value::chr("R" + std::to_string(i)));
    t->put(4, Value::memo("text of record " + std::to_string(i)));
  }
}

unsigned mode_of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

TEST(TableRebuildKeeps, ZapThroughLinksReplacesTheRealTableAndMemoAndKeepsTheirMode) {
  TableEnv env;
  fill_example(env, "REAL.DBF");
  fs::create_symlink(env.dir.file("REAL.DBF"), env.dir.file("L.DBF"));
  fs::create_symlink(env.dir.file("REAL.DBT"), env.dir.file("L.DBT"));
  ASSERT_EQ(chmod(env.dir.file("REAL.DBF").c_str(), 0640), 0);
  ASSERT_EQ(chmod(env.dir.file("REAL.DBT").c_str(), 0604), 0);
  {
    auto t = env.open("L.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(t);
    t->zap();
  }
  for (const char* link : {"L.DBF", "L.DBT"}) EXPECT_TRUE(fs::is_symlink(env.dir.file(link))) << link;
  EXPECT_EQ(mode_of(env.dir.file("REAL.DBF")), 0640u);
  EXPECT_EQ(mode_of(env.dir.file("REAL.DBT")), 0604u);
  EXPECT_EQ(fs::file_size(env.dir.file("REAL.DBT")), 512u);
  auto real = env.open("REAL.DBF");
  ASSERT_TRUE(real);
  EXPECT_EQ(real->record_count(), 0u);
  EXPECT_EQ(real->check(), std::vector<std::string>{});
}

TEST(TableRebuildKeeps, AHardLinkedTableOrMemoIsRefusedForPackAndZap) {
  for (const char* linked : {"H.DBF", "H.DBT"}) {
    TableEnv env;
    fill_example(env, "H.DBF");
    fs::create_hard_link(env.dir.file(linked), env.dir.file(std::string("OTHER") + (linked + 1)));
    const std::string table = TempDir::read(env.dir.file("H.DBF")), memo = TempDir::read(env.dir.file("H.DBT"));
    auto t = env.open("H.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(t);
    try {
      t->zap();
      ADD_FAILURE() << linked << ": a zap went through a file of two names";
    } catch (const RuntimeError& e) {
      EXPECT_NE(std::string(e.what()).find("2 names (hard links)"), std::string::npos) << e.what();
    }
    if (std::string(linked) == "H.DBF") {
      EXPECT_THROW(t->pack(), RuntimeError);
    }
    t.reset();
    EXPECT_EQ(TempDir::read(env.dir.file("H.DBF")), table) << linked;
    EXPECT_EQ(TempDir::read(env.dir.file("H.DBT")), memo) << linked;
  }
}

}  // namespace
}  // namespace kova::test
