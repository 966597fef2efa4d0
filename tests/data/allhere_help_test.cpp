// The first run's help files: an empty help table with its memo file and index, and
// the manual, each made only where none exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/allhere.h"
#include "data/data_fixture.h"
#include "services/table/table.h"

namespace kova::data {
namespace {

namespace fs = std::filesystem;

// The shell is started and D_MODULE set before allhere() is called, so a test can still place
// files of its own first. run() hands in the manual's text, which lets a test compare the written
// file exactly.
class AllhereHelp : public ::testing::Test {
 protected:
  AllhereHelp() : s(test::host_today()) {
    test::start_shell(s.rt());
    s.rt().vars.declare_public("D_MODULE");
    s.rt().vars.set("D_MODULE", Value::chr("KOVALOG   "));
  }
  void run() {
    AllhereOptions o;
    o.setting_defaults = test::first_run_defaults;
    o.manual = "the manual\r\n";
    allhere(s.rt(), o);
  }
  std::string file(const std::string& name) { return test::TempDir::read(s.dir().file(name)); }

  test::Session s;
};

TEST_F(AllhereHelp, FirstRunMakesAnEmptyHelpTableWithMemoAndIndexAndTheManual) {
  run();
  EXPECT_EQ(file("KOVALOG.DOC"), "the manual\r\n");
  for (const char* name : {"KOVAHELP.DBF", "KOVAHELP.DBT", "KOVAHELP.NTX"})
    EXPECT_TRUE(fs::exists(s.dir().file(name))) << name;
  s.rt().db.select(1);
  // Opening the index along with the table means the key expression below is read from the file
  // the run wrote.
  s.use("KOVAHELP.DBF", "", {"KOVAHELP.NTX"});
  table::Area& help = s.rt().db.current();
  EXPECT_EQ(help.lastrec(), 0u);
  EXPECT_EQ(help.index_key(1), "MODULE+CALLPRG+HELPVAR");
  std::string fields;
  for (int i = 1; i <= help.fcount(); ++i) fields += help.field_name(i) + " ";
  EXPECT_EQ(fields, "MODULE CALLPRG HELPVAR HELP_NOTE LASTDATE LASTUSER ");
  // check() returns its findings as texts, so an empty list is the pass.
  EXPECT_EQ(help.table().check(), std::vector<std::string>{});
  // The work file used while the table is made must be gone afterwards.
  EXPECT_FALSE(fs::exists(s.dir().file("KOVAHELP.$$$")));
}

TEST_F(AllhereHelp, AnExistingHelpTableOrManualIsNeverOverwritten) {
  s.dir().write("KOVALOG.DOC", "our own manual");
  // Contents that are no table show that existence alone decides: the file stays as it is, and no
  // index is made for it either.
  s.dir().write("KOVAHELP.DBF", "not even a table");
  run();
  EXPECT_EQ(file("KOVALOG.DOC"), "our own manual");
  EXPECT_EQ(file("KOVAHELP.DBF"), "not even a table");
  EXPECT_FALSE(fs::exists(s.dir().file("KOVAHELP.NTX")));

  // A help table under \KOVA\ serves every station: none is made here.
  test::Session other(test::host_today());
  test::start_shell(other.rt());
  fs::create_directories(other.dir().file("KOVA"));
  other.dir().write("KOVA/KOVAHELP.DBF", "the shared one");
  // These options carry no manual, unlike those of run(), so the same call also covers that case.
  AllhereOptions o;
  o.setting_defaults = test::first_run_defaults;
  allhere(other.rt(), o);
  EXPECT_FALSE(fs::exists(other.dir().file("KOVAHELP.DBF")));
  EXPECT_FALSE(fs::exists(other.dir().file("KOVALOG.DOC"))) << "no manual given, none written";
}

}  // namespace
}  // namespace kova::data
