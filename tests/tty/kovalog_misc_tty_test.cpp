// The table utilities in a real terminal: kovalog runs in tmux at 80 x 25; an
// administrator opens "4  MISC ROUTINES", changes a customer's name in the browser,
// copies the table to a DELIMITED file and appends it into an empty copy of its
// structure, deletes by a condition and packs. kovadb check and an independent
// reader look at the tables afterwards. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <string>

#include "kovalog_fixture.h"
#include "misc_menu_fixture.h"
#include "pane_fixture.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

std::string kovadb(const test::TempDir& dir, const std::string& args) {
  return run("cd " + quoted(dir.path()) + " && " + quoted(KOVADB_PROGRAM) + " " + args + " 2>&1; echo \"=$?\"");
}

TEST(KovalogMiscTty, AnAdministratorEditsCopiesAppendsDeletesAndPacks) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  ProgramPane p("misc", "admin");
  p.start(dir, KOVA_LOG_PROGRAM);
  open_utilities(p);

  // BROWSE DATABASES, where the menu starts: the sample customer's name changed in place.
  p.send("Enter");
  table_name(p, "customer");
  ASSERT_TRUE(p.shows("[ BROWSE CUSTOMER ]")) << p.pane();
  ASSERT_TRUE(p.shows("YOUR COMPANY, INC.")) << p.pane();
  p.send("Right");
  p.send("'ACME TRADING' Enter");  // typed over the start of the name
  ASSERT_TRUE(p.shows("ACME TRADING, INC.")) << p.pane();
  p.send("Escape");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  // COPY (.DBF) TO, kind DELIMITED, every record.
  p.send("Down Enter");
  table_name(p, "customer");
  ASSERT_TRUE(p.shows("Type of Copy To:")) << p.pane();
  p.send("Right Right Enter");
  ASSERT_TRUE(p.shows("Enter DELIMITED File Name To Copy Data TO:")) << p.pane();
  p.send("cust.txt Enter");
  ASSERT_TRUE(p.shows("Enter Condition:")) << p.pane();
  p.send("Enter");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  // The same entry again, kind STRUCTURE: the empty table to append into.
  p.send("Enter");
  table_name(p, "customer");
  ASSERT_TRUE(p.shows("Type of Copy To:")) << p.pane();
  p.send("Right Right Right Enter");
  ASSERT_TRUE(p.shows("Enter Database Name To Copy Data TO:")) << p.pane();
  p.send("custnew Enter");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  // APPEND FROM the DELIMITED file.
  p.send("Up Up Enter");
  ASSERT_TRUE(p.shows("Enter Database Name To Append Data Into:")) << p.pane();
  p.send("custnew Enter");
  ASSERT_TRUE(p.shows("Type of Append:")) << p.pane();
  p.send("Right Right Enter");
  p.send("cust.txt Enter");
  ASSERT_TRUE(p.shows("There Were 1 Records Appended Into CUSTNEW")) << p.pane();
  p.send("Space");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  // DELETE RECORDS by a condition, then PACK DATABASE.
  p.send("Down Down Down Down Enter");
  table_name(p, "custnew");
  ASSERT_TRUE(p.shows("Delete Records For Condition:")) << p.pane();
  p.send("\"NAME = 'ACME'\" Enter");
  ASSERT_TRUE(p.shows("Number of Records Deleted: 1")) << p.pane();
  p.send("Space");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();
  p.send("Down Down Down Down Down Enter");
  table_name(p, "custnew");
  ASSERT_TRUE(p.shows("Are you sure you want to PACK")) << p.pane();
  p.send("Y");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  p.send("Escape");
  ASSERT_TRUE(menu_standing(p)) << p.pane();
  ASSERT_NO_FATAL_FAILURE(quit_from_main_menu(p));

  for (const char* table :
       {"CUSTOMER.DBF CUSTOMER.NTX CUSTNAME.NTX CUSTSHIP.NTX CUSTPHON.NTX CUSTZIP.NTX", "CUSTNEW.DBF"}) {
    const std::string check = kovadb(dir, std::string("check ") + table);
    EXPECT_EQ(check.substr(check.size() - 3), "=0\n") << table << "\n" << check;
  }
  const std::string text = run("cat " + quoted(dir.file("CUST.TXT")));
  EXPECT_EQ(text.rfind("999999,\"ACME TRADING, INC.\",", 0), 0u) << text;
  if (run("/usr/bin/python3 -c 'import dbfread' 2>/dev/null && echo yes").empty()) return;
  const std::string names =
      run("/usr/bin/python3 -c \"import dbfread,sys\n"
          "for n in sys.argv[1:]:\n"
          " t=dbfread.DBF(n, load=True)\n"
          " print(len(t.records), len(t.deleted), [r['NAME'] for r in t.records])\" " +
          quoted(dir.file("CUSTOMER.DBF")) + " " + quoted(dir.file("CUSTNEW.DBF")));
  EXPECT_EQ(names, "1 0 ['ACME TRADING, INC.']\n0 0 []\n");
}

TEST(KovalogMiscTty, ExitToDosLeavesItsLineOnTheTerminal) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  ProgramPane p("exit", "admin");
  p.start(dir, KOVA_LOG_PROGRAM);
  open_utilities(p);
  p.send("Down Down Down Down Down Enter");  // EXIT TO DOS
  ASSERT_TRUE(p.shows("EXIT=0")) << p.pane();
  const std::string t = p.pane();
  const size_t line = t.find("EXITING BKDOOR");
  ASSERT_NE(line, std::string::npos) << t;
  EXPECT_LT(line, t.find("EXIT=0")) << t;
}

}  // namespace
}  // namespace kova
