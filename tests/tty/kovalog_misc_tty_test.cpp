// The table utilities in a real terminal: kovalog runs in tmux at 80 x 25; an
// administrator opens "4  MISC ROUTINES", changes a customer's name in the browser,
// copies the table to a DELIMITED file and appends it into an empty copy of its
// structure, deletes by a condition and packs. kovadb check and an independent
// reader look at the tables afterwards. Skipped where tmux is missing.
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
      : tmux_("tmux -L kova-misc-" + std::to_string(getpid()) + "-" +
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

std::string kovadb(const test::TempDir& dir, const std::string& args) {
  return run("cd " + quoted(dir.path()) + " && " + quoted(KOVADB_PROGRAM) + " " + args + " 2>&1; echo \"=$?\"");
}

TEST(KovalogMiscTty, AnAdministratorEditsCopiesAppendsDeletesAndPacks) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  Pane p(dir);
  open_utilities(p);

  // BROWSE DATABASES, where the menu starts: the sample customer's name changed in place.
  p.send("Enter");
  table_name(p, "customer");
  ASSERT_TRUE(p.shows("[ BROWSE CUSTOMER ]")) << p.text();
  ASSERT_TRUE(p.shows("YOUR COMPANY, INC.")) << p.text();
  p.send("Right");
  p.send("'ACME TRADING' Enter");  // typed over the start of the name
  ASSERT_TRUE(p.shows("ACME TRADING, INC.")) << p.text();
  p.send("Escape");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  // COPY (.DBF) TO, kind DELIMITED, every record.
  p.send("Down Enter");
  table_name(p, "customer");
  ASSERT_TRUE(p.shows("Type of Copy To:")) << p.text();
  p.send("Right Right Enter");
  ASSERT_TRUE(p.shows("Enter DELIMITED File Name To Copy Data TO:")) << p.text();
  p.send("cust.txt Enter");
  ASSERT_TRUE(p.shows("Enter Condition:")) << p.text();
  p.send("Enter");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  // The same entry again, kind STRUCTURE: the empty table to append into.
  p.send("Enter");
  table_name(p, "customer");
  ASSERT_TRUE(p.shows("Type of Copy To:")) << p.text();
  p.send("Right Right Right Enter");
  ASSERT_TRUE(p.shows("Enter Database Name To Copy Data TO:")) << p.text();
  p.send("custnew Enter");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  // APPEND FROM the DELIMITED file.
  p.send("Up Up Enter");
  ASSERT_TRUE(p.shows("Enter Database Name To Append Data Into:")) << p.text();
  p.send("custnew Enter");
  ASSERT_TRUE(p.shows("Type of Append:")) << p.text();
  p.send("Right Right Enter");
  p.send("cust.txt Enter");
  ASSERT_TRUE(p.shows("There Were 1 Records Appended Into CUSTNEW")) << p.text();
  p.send("Space");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  // DELETE RECORDS by a condition, then PACK DATABASE.
  p.send("Down Down Down Down Enter");
  table_name(p, "custnew");
  ASSERT_TRUE(p.shows("Delete Records For Condition:")) << p.text();
  p.send("\"NAME = 'ACME'\" Enter");
  ASSERT_TRUE(p.shows("Number of Records Deleted: 1")) << p.text();
  p.send("Space");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();
  p.send("Down Down Down Down Down Enter");
  table_name(p, "custnew");
  ASSERT_TRUE(p.shows("Are you sure you want to PACK")) << p.text();
  p.send("Y");
  ASSERT_TRUE(on_utilities_menu(p)) << p.text();

  p.send("Escape");
  ASSERT_TRUE(menu_standing(p)) << p.text();
  p.send("5");
  ASSERT_TRUE(p.shows("QUIT? (Y/N)")) << p.text();
  p.send("Y");
  ASSERT_EQ(p.exit_code(), 0) << p.text();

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

}  // namespace
}  // namespace kova
