// Printing and configuration in a real terminal: kovalog runs in tmux at 80 x 25; on
// a first run the reports menu's Printer Setup jumps into the driver browser, the
// Epson driver is made the default and one of its codes reaches the port's spool
// file; then the company name is changed under "3  CONFIGURATION" and is still there
// after leaving and starting again. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kovalog_fixture.h"
#include "pane_fixture.h"
#include "services/vars/savefile.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

bool menu_standing(const Pane& t, double seconds = 8) {
  return within(seconds, [&] {
    const std::string p = t.pane();
    return p.find("2  REPORTS") != std::string::npos && p.find("5  EXIT") != std::string::npos &&
           p.find("Enter Your Name:") == std::string::npos && p.find("CONFIGURATION  ") != std::string::npos &&
           p.find("     Select Option      ") == std::string::npos && p.find("ooo") == std::string::npos;
  });
}

// A main-menu choice, signing in first when the program asks (a first run's truck
// may have taken the choice it stuffs, so nobody is signed in yet).
void choose(const Pane& t, const std::string& key, const std::string& shown) {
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
  Tmux server("printer");
  server.start(dir, "first", KOVA_LOG_PROGRAM);
  Pane t(server, "first");

  // A first run signs in at once and opens the third choice, CONFIGURATION.
  const Settled start = start_settles(t, true);
  ASSERT_NE(start, Settled::Neither) << t.pane();
  if (start == Settled::SignIn) {
    t.send("CLERK Enter");
    ASSERT_NO_FATAL_FAILURE(leave_first_configuration(t));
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
  ASSERT_NO_FATAL_FAILURE(quit_from_main_menu(t));
  EXPECT_EQ(save_file(dir, "KOVALOG.CFG").at("D_NAME"), "Tty Freight Co");

  // Started again, the name is the one on the Company Name screen and in the file.
  server.start(dir, "second", KOVA_LOG_PROGRAM);
  t = Pane(server, "second");
  ASSERT_TRUE(menu_standing(t, 15)) << t.pane();
  ASSERT_NO_FATAL_FAILURE(choose(t, "3", "     CONFIGURATION      "));
  t.send("Enter");
  ASSERT_TRUE(t.shows_at(11, 31, "Tty Freight Co                ")) << t.pane();
  t.send("Escape");
  // The setting's screen closes and stuffs the Down that moves the list on, which
  // replaces any key typed ahead: the next Esc waits for the list.
  ASSERT_TRUE(within(kScreenWait, [&] { return t.pane().find("Enter Your Company Name:") == std::string::npos; }))
      << t.pane();
  t.send("Escape");
  ASSERT_TRUE(menu_standing(t)) << t.pane();
  ASSERT_NO_FATAL_FAILURE(quit_from_main_menu(t));
  EXPECT_EQ(save_file(dir, "KOVALOG.CFG").at("D_NAME"), "Tty Freight Co");
}

}  // namespace
}  // namespace kova
