// Help in a real terminal on a fresh first run: F1 at the main menu shows the help
// frame with the box of a prompt that has no help yet, F1 opens the manual, Esc comes
// back, and a help text typed and saved with Ctrl-W is in KOVAHELP.DBF as an
// independent dBASE reader sees it, with the user's name and today's date. Skipped
// where tmux is missing.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "kovalog_fixture.h"
#include "pane_fixture.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

bool sign_in_shown(const Pane& p) { return p.pane().find("Enter Your Name:") != std::string::npos; }

// From the first start to the main menu, signed in as `name`: the set-up stuffs "3",
// which asks for the name at once unless the truck's key reads took it; then "3"
// asks. The third choice then opens the configuration's menu, left with Esc.
void sign_in_at_first_run(const Pane& p, const std::string& name) {
  const Settled start = start_settles(p, true);
  ASSERT_NE(start, Settled::Neither) << p.pane();
  if (start == Settled::PlainMenu) {
    p.send("3");
    ASSERT_TRUE(within(8, [&] { return sign_in_shown(p); })) << p.pane();
  }
  ASSERT_TRUE(p.shows_at(14, 5, "Enter Your Name: ")) << p.pane();
  p.send(name + " Enter");
  ASSERT_NO_FATAL_FAILURE(leave_first_configuration(p));
  ASSERT_TRUE(main_menu_standing(p)) << p.pane();
}

constexpr const char* kReader = R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1] + "/KOVAHELP.DBF", encoding="cp437", load=True)
print("records", len(t.records), "fields", " ".join(f.name + ":" + f.type for f in t.fields))
for r in t.records:
    print("|".join(str(r[k]).strip() if r[k] is not None else "" for k in ("MODULE", "CALLPRG", "HELPVAR", "LASTUSER")),
          r["LASTDATE"].isoformat() if r["LASTDATE"] else "-", repr(r["HELP_NOTE"]))
)";

TEST(KovalogHelpTty, F1AtTheMainMenuTheManualAndAHelpTextSavedForEveryone) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  if (system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0)
    GTEST_SKIP() << "dbfread cannot be imported by /usr/bin/python3";
  test::TempDir dir;
  ProgramPane p("help");
  p.start(dir, KOVA_LOG_PROGRAM);
  sign_in_at_first_run(p, "MARTA");

  // The main menu waits in its own light-bar menu: no key screen, the help frame at once.
  p.send("F1");
  ASSERT_TRUE(p.shows("[ KOVA HELP    Called by Program: KOVALOG   Variable: OPT ]")) << p.pane();
  EXPECT_TRUE(p.shows_at(11, 17, "No Online Help Messages Exist for this prompt...")) << p.pane();
  EXPECT_TRUE(p.shows_at(22, 5, "Esc  (Exit)   Ctrl W (Save Changes)   F1 (Read Manual)")) << p.pane();

  p.send("F1");  // in the box: the manual at once
  ASSERT_TRUE(p.shows_at(0, 0, " Esc (Exit)   F1 (Help)   F5 (Find)   PgUp/PgDn")) << p.pane();
  EXPECT_TRUE(p.shows(".... The error log")) << p.pane();
  p.send("F5");
  ASSERT_TRUE(p.shows("[ Select Chapter or Find A String ]")) << p.pane();
  p.send("Down Down Down Enter");  // the third chapter
  ASSERT_TRUE(p.shows("■ Signing in")) << p.pane();
  p.send("Escape");  // out of the manual; with no help text yet the help closes too
  ASSERT_TRUE(main_menu_standing(p)) << p.pane();

  p.send("F1");
  ASSERT_TRUE(p.shows_at(11, 17, "No Online Help Messages Exist for this prompt...")) << p.pane();
  p.send("Space");  // leaves the box
  ASSERT_TRUE(within(8, [&] { return p.pane().find("No Online Help") == std::string::npos; })) << p.pane();
  p.send("-l " + quoted("Choose 1 to enter the log."));
  ASSERT_TRUE(p.shows_at(2, 1, "Choose 1 to enter the log.")) << p.pane();
  EXPECT_TRUE(p.shows_at(22, 68, "1/26")) << p.pane();
  p.send("C-w");
  ASSERT_TRUE(main_menu_standing(p)) << p.pane();

  // The same prompt shows the saved text at once.
  p.send("F1");
  ASSERT_TRUE(p.shows_at(2, 1, "Choose 1 to enter the log.")) << p.pane();
  EXPECT_EQ(p.pane().find("No Online Help"), std::string::npos) << p.pane();
  p.send("Escape");
  ASSERT_TRUE(main_menu_standing(p)) << p.pane();
  ASSERT_NO_FATAL_FAILURE(quit_from_main_menu(p));

  EXPECT_NE(test::TempDir::read(dir.file("KOVALOG.DOC")).find("TABLE OF CONTENTS\r\n"), std::string::npos);
  const std::string script = dir.write("read_help.py", kReader);
  const std::string out = run("/usr/bin/python3 " + quoted(script) + " " + quoted(dir.path()) + " 2>&1");
  EXPECT_EQ(out,
            "records 1 fields MODULE:C CALLPRG:C HELPVAR:C HELP_NOTE:M LASTDATE:D LASTUSER:C\n"
            "KOVALOG|KOVALOG|OPT|MARTA " +
                today_iso() + " 'Choose 1 to enter the log.'\n");
}

}  // namespace
}  // namespace kova
