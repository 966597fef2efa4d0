// The structure utilities in a real terminal: kovalog runs in tmux at 80 x 25; an
// administrator creates a table of four fields, adds a record in the browser, modifies
// the table to widen a field and add one, lists two fields to a file and runs a
// command. An independent reader reads the table back. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "pane_fixture.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

constexpr const char* kStartScript =
    "\"$1\"\n"
    "echo \"EXIT=$?\"\n"
    "exec sleep 120\n";

class Pane {
 public:
  explicit Pane(const test::TempDir& dir)
      : tmux_("tmux -L kova-struct-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    const std::string conf = dir.write("tmux.conf", "set -g default-terminal tmux-256color\nset -sg escape-time 10\n");
    const std::string script = dir.write("start.sh", kStartScript);
    const std::string command = "env TERM=tmux-256color sh " + quoted(script) + " " + quoted(KOVA_LOG_PROGRAM);
    run(tmux_ + " -f " + conf + " new-session -d -s admin -x 80 -y 25 -c " + quoted(dir.path()) + " " +
        quoted(command));
  }
  ~Pane() { run(tmux_ + " kill-server 2>/dev/null"); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  std::string text() const { return run(tmux_ + " capture-pane -p -t admin 2>/dev/null"); }
  std::string row(int r) const {
    std::istringstream in(text());
    std::string line;
    for (int i = 0; i <= r && std::getline(in, line); ++i) {}
    return line;
  }
  bool shows(const std::string& what, double seconds = 8) const {
    return within(seconds, [&] { return text().find(what) != std::string::npos; });
  }
  void send(const std::string& keys) const { run(tmux_ + " send-keys -t admin " + keys); }
  int exit_code() const {
    return shown_exit_code([this] { return text(); }, 8);
  }

 private:
  std::string tmux_;
};

bool menu_standing(const Pane& p, double seconds = 8) {
  return within(seconds, [&] {
    const std::string t = p.text();
    return t.find("4  MISC ROUTINES") != std::string::npos && t.find("Enter Your Name:") == std::string::npos &&
           t.find("ooo") == std::string::npos;
  });
}

// Signs in (a first run may ask at once) and opens the Utilities menu.
void open_utilities(const Pane& p) {
  ASSERT_TRUE(within(15, [&] { return p.text().find("Enter Your Name:") != std::string::npos || menu_standing(p, 0); }))
      << p.text();
  if (p.text().find("Enter Your Name:") != std::string::npos) {
    p.send("ADMIN Enter");
    if (!menu_standing(p, 4)) p.send("Escape");
    ASSERT_TRUE(menu_standing(p)) << p.text();
  }
  p.send("4");
  ASSERT_TRUE(within(8, [&] {
    return p.text().find("Enter Your Name:") != std::string::npos ||
           p.text().find("MISC ROUTINES    ") != std::string::npos;
  })) << p.text();
  if (p.text().find("Enter Your Name:") != std::string::npos) p.send("ADMIN Enter");
  ASSERT_TRUE(p.shows("   MISC ROUTINES    ")) << p.text();
}

// Back on the menu: its frame shows and no utility box is left over it.
bool on_utilities_menu(const Pane& p) {
  return within(8, [&] {
    const std::string t = p.text();
    return t.find("Select Option") != std::string::npos && t.find("KELDWIN") == std::string::npos;
  });
}

void table_name(const Pane& p, const std::string& name) {
  ASSERT_TRUE(p.shows("Enter Database Name")) << p.text();
  p.send(name + " Enter");
}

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
  Pane p(dir);
  open_utilities(p);

  // CREATE DATABASE (two entries below BROWSE): four fields.
  p.send("Down Down Enter");
  ASSERT_TRUE(p.shows("ENTER THE NAME OF THE DATABASE:")) << p.text();
  p.send("parts Enter");
  ASSERT_TRUE(p.shows("[ CREATE A NEW DATABASE: PARTS.DBF ]")) << p.text();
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
  ASSERT_TRUE(p.shows("OK")) << p.text();
  step(p, "C-w");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  // BROWSE DATABASES: a record added with Ctrl-N in the full-screen form.
  p.send("Up Up Enter");
  table_name(p, "parts");
  ASSERT_TRUE(p.shows("[ BROWSE PARTS ]")) << p.text();
  p.send("C-n");
  ASSERT_TRUE(p.shows("FULL SCREEN EDIT")) << p.text();
  step(p, "7 Enter");
  step(p, "WIDGET Enter");
  step(p, "PgDn");
  ASSERT_TRUE(p.shows("WIDGET")) << p.text();
  p.send("Escape");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  // MODIFY DATABASE (nine entries below BROWSE): NAME widened, EXTRA added.
  p.send("Down Down Down Down Down Down Down Down Down Enter");
  table_name(p, "parts");
  ASSERT_TRUE(p.shows("[ MODIFY STRUCTURE: PARTS.DBF ]")) << p.text();
  step(p, "Down");
  step(p, "Right");
  step(p, "Right");
  cell(p, "20");  // on to the next row
  step(p, "Down");
  step(p, "Down");  // past the last row: a new one
  cell(p, "EXTRA");
  cell(p, "C", true);
  cell(p, "4");
  ASSERT_TRUE(p.shows("EXTRA")) << p.text();
  step(p, "C-w");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  // LIST FIELDS (two entries above MODIFY): NAME then CODE to a file.
  p.send("Up Up Enter");
  table_name(p, "parts");
  ASSERT_TRUE(p.shows("Enter Filter:")) << p.text();
  p.send("Enter");
  ASSERT_TRUE(p.shows("PICK THE FIELDS")) << p.text();
  step(p, "Down Down Down Enter");
  step(p, "Up Enter");
  step(p, "Escape");
  ASSERT_TRUE(p.shows("SCREEN or PAPER or FILE")) << p.text();
  p.send("Right Right Enter");
  ASSERT_TRUE(p.shows("Enter File Name:")) << p.text();
  p.send("plist Enter");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  // RUN (DOS COMMAND) (five entries below LIST FIELDS): the output, then the pause.
  p.send("Down Down Down Down Down Enter");
  ASSERT_TRUE(p.shows("RUN ")) << p.text();
  p.send("'echo hello-from-run' Enter");
  ASSERT_TRUE(p.shows("hello-from-run")) << p.text();
  ASSERT_TRUE(p.shows("PRESS ANY KEY TO CONTINUE")) << p.text();
  p.send("Space");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  p.send("Escape");
  ASSERT_TRUE(menu_standing(p)) << p.text();
  p.send("5");
  ASSERT_TRUE(p.shows("QUIT? (Y/N)")) << p.text();
  p.send("Y");
  ASSERT_EQ(p.exit_code(), 0) << p.text();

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
