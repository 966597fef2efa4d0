// Printing and configuration in a real terminal: kovalog runs in tmux at 80 x 25; on
// a first run the reports menu's Printer Setup jumps into the driver browser, the
// Epson driver is made the default and one of its codes reaches the port's spool
// file; then the company name is changed under "3  CONFIGURATION" and is still there
// after leaving and starting again. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pane_fixture.h"
#include "services/vars/savefile.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

constexpr const char* kStartScript =
    "\"$1\"\n"
    "echo \"EXIT=$?\"\n"
    "exec sleep 120\n";

class Terminal {
 public:
  explicit Terminal(const test::TempDir& dir)
      : dir_(dir),
        socket_("kova-printer-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  ~Terminal() { run(tmux() + " kill-server 2>/dev/null"); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void start(const std::string& session) {
    run(tmux() + " kill-session -t " + session + " 2>/dev/null");
    session_ = session;
    const std::string conf = dir_.write("tmux.conf", "set -g default-terminal tmux-256color\nset -sg escape-time 10\n");
    const std::string script = dir_.write("start.sh", kStartScript);
    const std::string command = "env TERM=tmux-256color sh " + quoted(script) + " " + quoted(KOVA_LOG_PROGRAM);
    run(tmux() + " -f " + conf + " new-session -d -s " + session + " -x 80 -y 25 -c " + quoted(dir_.path()) + " " +
        quoted(command));
  }
  std::string pane() const { return run(tmux() + " capture-pane -p -t " + session_ + " 2>/dev/null"); }
  std::string text_at(int r, int c, size_t len) const {
    std::vector<std::string> rows;
    std::istringstream in(pane());
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    rows.resize(25);
    const std::vector<std::string> all = cells(rows[static_cast<size_t>(r)]);
    std::string out;
    for (size_t i = static_cast<size_t>(c); i < static_cast<size_t>(c) + len && i < all.size(); ++i) out += all[i];
    return out;
  }
  bool shows(const std::string& text, double seconds = 8) const {
    return within(seconds, [&] { return pane().find(text) != std::string::npos; });
  }
  bool shows_at(int r, int c, const std::string& text, double seconds = 8) const {
    return within(seconds, [&] { return text_at(r, c, cells(text).size()) == text; });
  }
  void send(const std::string& keys) const { run(tmux() + " send-keys -t " + session_ + " " + keys); }
  int exit_code() const {
    return shown_exit_code([this] { return pane(); }, 8);
  }

 private:
  std::string tmux() const { return "tmux -L " + socket_; }
  const test::TempDir& dir_;
  std::string socket_;
  std::string session_;
};

bool menu_standing(const Terminal& t, double seconds = 8) {
  return within(seconds, [&] {
    const std::string p = t.pane();
    return p.find("2  REPORTS") != std::string::npos && p.find("5  EXIT") != std::string::npos &&
           p.find("Enter Your Name:") == std::string::npos && p.find("CONFIGURATION  ") != std::string::npos &&
           p.find("     Select Option      ") == std::string::npos && p.find("ooo") == std::string::npos;
  });
}

// A main-menu choice, signing in first when the program asks (a first run's truck
// may have taken the choice it stuffs, so nobody is signed in yet).
void choose(const Terminal& t, const std::string& key, const std::string& shown) {
  t.send(key);
  ASSERT_TRUE(within(8, [&] {
    const std::string p = t.pane();
    return p.find("Enter Your Name:") != std::string::npos || p.find(shown) != std::string::npos;
  })) << t.pane();
  if (t.pane().find("Enter Your Name:") != std::string::npos) t.send("CLERK Enter");
  ASSERT_TRUE(t.shows(shown)) << t.pane();
}

// A save file's variables as the program reads them back.
std::map<std::string, std::string> save_file(const test::TempDir& dir, const std::string& name) {
  std::map<std::string, std::string> out;
  for (auto& [var, value] : savefile::decode(test::TempDir::read(dir.file(name)), name))
    out[var] = value.is_text() ? value.text() : "<not text>";
  return out;
}

TEST(KovalogPrinterTty, DriverBrowserOnAFirstRunACodeInTheSpoolFileAndTheCompanyNameKept) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  Terminal t(dir);
  t.start("first");

  // A first run signs in at once and opens the third choice, CONFIGURATION.
  ASSERT_TRUE(within(15, [&] { return t.pane().find("Enter Your Name:") != std::string::npos || menu_standing(t, 0); }))
      << t.pane();
  if (t.pane().find("Enter Your Name:") != std::string::npos) {
    t.send("CLERK Enter");
    ASSERT_TRUE(within(10, [&] {
      return t.pane().find("     Select Option      ") != std::string::npos || menu_standing(t, 0);
    })) << t.pane();
    if (t.pane().find("     Select Option      ") != std::string::npos) t.send("Escape");
  }
  ASSERT_TRUE(menu_standing(t)) << t.pane();

  ASSERT_NO_FATAL_FAILURE(choose(t, "2", "  KOVA SHIPPING LOG REPORTS  "));
  t.send("Enter");  // Printer Setup: no printer yet, so straight into the browser
  ASSERT_TRUE(t.shows_at(23, 0, " Esc (Exit)   Enter/Return (Make Default)   F2 (Edit)   Ctrl N (Add)")) << t.pane();
  ASSERT_TRUE(t.shows_at(9, 5, "Current Default Printer is set to: NO Printer Selected")) << t.pane();
  t.send("Enter");  // the Epson record, first in the table
  ASSERT_TRUE(t.shows_at(9, 5, "Current Default Printer is set to: Epson & Compatibles")) << t.pane();
  const auto driver = save_file(dir, "PDRIVER.CFG");
  EXPECT_EQ(driver.size(), 17u);
  EXPECT_EQ(driver.at("PD_NAME"), "Epson & Compatibles");
  EXPECT_EQ(driver.at("PD_4"), "CHR(27)+CHR(69)");

  t.send("Escape");
  ASSERT_TRUE(t.shows_at(21, 5, "Epson & Compatibles")) << t.pane();
  t.send("B Enter");  // Bold On
  t.send("Escape");
  ASSERT_TRUE(t.shows_at(2, 1, "  KOVA SHIPPING LOG REPORTS  ")) << t.pane();
  t.send("Escape");  // the main menu ends the printer job
  ASSERT_TRUE(menu_standing(t)) << t.pane();
  EXPECT_TRUE(within(4, [&] {
    return test::TempDir::read(dir.file("LPT1.PRN")) ==
           "\x1b"
           "E";
  })) << test::TempDir::read(dir.file("LPT1.PRN"));

  ASSERT_NO_FATAL_FAILURE(choose(t, "3", "     CONFIGURATION      "));
  t.send("Enter");
  ASSERT_TRUE(t.shows_at(11, 5, "Enter Your Company Name: ")) << t.pane();
  t.send("C-y");
  t.send("'Tty Freight Co' Enter");
  // Confirmed: the setting's screen closes and the list is back.
  ASSERT_TRUE(within(8, [&] { return t.pane().find("Enter Your Company Name:") == std::string::npos; })) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(menu_standing(t)) << t.pane();
  t.send("5");
  ASSERT_TRUE(t.shows("QUIT? (Y/N)")) << t.pane();
  t.send("Y");
  ASSERT_EQ(t.exit_code(), 0) << t.pane();
  EXPECT_EQ(save_file(dir, "KOVALOG.CFG").at("D_NAME"), "Tty Freight Co");

  // Started again, the name is the one on the Company Name screen and in the file.
  t.start("second");
  ASSERT_TRUE(menu_standing(t, 15)) << t.pane();
  ASSERT_NO_FATAL_FAILURE(choose(t, "3", "     CONFIGURATION      "));
  t.send("Enter");
  ASSERT_TRUE(t.shows_at(11, 31, "Tty Freight Co                ")) << t.pane();
  t.send("Escape Escape");
  ASSERT_TRUE(menu_standing(t)) << t.pane();
  t.send("5");
  ASSERT_TRUE(t.shows("QUIT? (Y/N)")) << t.pane();
  t.send("Y");
  ASSERT_EQ(t.exit_code(), 0) << t.pane();
  EXPECT_EQ(save_file(dir, "KOVALOG.CFG").at("D_NAME"), "Tty Freight Co");
}

}  // namespace
}  // namespace kova
