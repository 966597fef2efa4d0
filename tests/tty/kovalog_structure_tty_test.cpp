// The structure utilities in a real terminal: kovalog runs in tmux at 80 x 25; an
// administrator creates a table of four fields, adds a record in the browser, modifies
// the table to widen a field and add one, lists two fields to a file and runs two
// commands. An independent reader reads the table back. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "kovalog_fixture.h"
#include "misc_menu_fixture.h"
#include "pane_fixture.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

// One step of the structure editor, given time to settle: the editor queues moves of
// its own, and keys that arrive meanwhile would take their place.
void step(const Pane& p, const std::string& keys) {
  p.send(keys);
  usleep(250 * 1000);
}

void cell(const Pane& p, const std::string& typed, bool fills = false) {
  step(p, "Enter");
  step(p, typed + (fills ? "" : " Enter"));
}

TEST(KovalogStructureTty, CreateAppendModifyListAndRun) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  ProgramPane p("struct", "admin");
  p.start(dir, KOVA_LOG_PROGRAM);
  open_utilities(p);

  // CREATE DATABASE (two entries below BROWSE): four fields.
  p.send("Down Down Enter");
  ASSERT_TRUE(p.shows("ENTER THE NAME OF THE DATABASE:")) << p.pane();
  p.send("parts Enter");
  ASSERT_TRUE(p.shows("[ CREATE A NEW DATABASE: PARTS.DBF ]")) << p.pane();
  cell(p, "CODE");
  cell(p, "N", true);
  cell(p, "5");
  cell(p, "0");
  cell(p, "NAME");
  cell(p, "C", true);
  cell(p, "10");
  cell(p, "WHEN");
  cell(p, "D", true);
  cell(p, "OK");
  cell(p, "L", true);
  ASSERT_TRUE(p.shows("OK")) << p.pane();
  step(p, "C-w");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  // BROWSE DATABASES: a record added with Ctrl-N in the full-screen form.
  p.send("Up Up Enter");
  table_name(p, "parts");
  ASSERT_TRUE(p.shows("[ BROWSE PARTS ]")) << p.pane();
  p.send("C-n");
  ASSERT_TRUE(p.shows("FULL SCREEN EDIT")) << p.pane();
  step(p, "7 Enter");
  step(p, "WIDGET Enter");
  step(p, "PgDn");
  ASSERT_TRUE(p.shows("WIDGET")) << p.pane();
  p.send("Escape");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  // MODIFY DATABASE (nine entries below BROWSE): NAME widened, EXTRA added.
  p.send("Down Down Down Down Down Down Down Down Down Enter");
  table_name(p, "parts");
  ASSERT_TRUE(p.shows("[ MODIFY STRUCTURE: PARTS.DBF ]")) << p.pane();
  step(p, "Down");
  step(p, "Right");
  step(p, "Right");
  cell(p, "20");  // on to the next row
  step(p, "Down");
  step(p, "Down");  // past the last row: a new one
  cell(p, "EXTRA");
  cell(p, "C", true);
  cell(p, "4");
  ASSERT_TRUE(p.shows("EXTRA")) << p.pane();
  step(p, "C-w");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  // LIST FIELDS (two entries above MODIFY): NAME then CODE to a file.
  p.send("Up Up Enter");
  table_name(p, "parts");
  ASSERT_TRUE(p.shows("Enter Filter:")) << p.pane();
  p.send("Enter");
  ASSERT_TRUE(p.shows("PICK THE FIELDS")) << p.pane();
  step(p, "Down Down Down Enter");
  step(p, "Up Enter");
  step(p, "Escape");
  ASSERT_TRUE(p.shows("SCREEN or PAPER or FILE")) << p.pane();
  p.send("Right Right Enter");
  ASSERT_TRUE(p.shows("Enter File Name:")) << p.pane();
  p.send("plist Enter");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  // RUN (DOS COMMAND) (five entries below LIST FIELDS): the output, then the pause.
  p.send("Down Down Down Down Down Enter");
  ASSERT_TRUE(p.shows("RUN ")) << p.pane();
  p.send("'echo hello-from-run' Enter");
  ASSERT_TRUE(p.shows("hello-from-run")) << p.pane();
  ASSERT_TRUE(p.shows("PRESS ANY KEY TO CONTINUE")) << p.pane();
  p.send("Space");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();
  // The next command starts on a clear screen: nothing of the one before shows.
  p.send("Enter");
  ASSERT_TRUE(p.shows("RUN ")) << p.pane();
  p.send("'echo second-run' Enter");
  ASSERT_TRUE(p.shows("second-run")) << p.pane();
  ASSERT_TRUE(p.shows("PRESS ANY KEY TO CONTINUE")) << p.pane();
  EXPECT_EQ(p.pane().find("hello-from-run"), std::string::npos) << p.pane();
  p.send("Space");
  ASSERT_TRUE(on_utilities_menu(p)) << p.pane();

  p.send("Escape");
  ASSERT_TRUE(menu_standing(p)) << p.pane();
  ASSERT_NO_FATAL_FAILURE(quit_from_main_menu(p));

  const std::string list = run("cat " + quoted(dir.file("PLIST.TXT")));
  EXPECT_NE(list.find("NAME"), std::string::npos) << list;
  EXPECT_NE(list.find("CODE"), std::string::npos) << list;
  EXPECT_NE(list.find("WIDGET"), std::string::npos) << list;
  EXPECT_LT(list.find("NAME"), list.find("CODE")) << list;
  if (run("/usr/bin/python3 -c 'import dbfread' 2>/dev/null && echo yes").empty()) return;
  const std::string read =
      run("/usr/bin/python3 -c \"import dbfread,sys\n"
          "t=dbfread.DBF(sys.argv[1], load=True)\n"
          "print([(f.name, f.type, f.length) for f in t.fields])\n"
          "print([(r['CODE'], r['NAME']) for r in t.records])\" " +
          quoted(dir.file("PARTS.DBF")));
  EXPECT_EQ(read,
            "[('CODE', 'N', 5), ('NAME', 'C', 20), ('WHEN', 'D', 8), ('OK', 'L', 1), ('EXTRA', 'C', 4)]\n"
            "[(7, 'WIDGET')]\n");
}

}  // namespace
}  // namespace kova
