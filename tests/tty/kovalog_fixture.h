// What the program's real-terminal tests share: the main menu's prompts and the wait
// for the menu, the screen a start settles on, leaving from the main menu, and
// today's date as the tables hold it.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "pane_fixture.h"

namespace kova {

// The main menu's five prompts, on rows 3, 5, 7, 9 and 11 from column 2.
inline constexpr const char* kPrompts[] = {"1  SHIPPING LOG   ", "2  REPORTS        ", "3  CONFIGURATION  ",
                                           "4  MISC ROUTINES  ", "5  EXIT           "};

// The main menu stands with its five prompts, the lit choice's message and no box or
// truck over it.
inline bool main_menu_standing(const Pane& p, double seconds = kScreenWait) {
  return within(seconds, [&] {
    const std::vector<std::string> r = p.rows();
    for (int i = 0; i < 5; ++i)
      if (r[3 + 2 * i].find(kPrompts[i]) == std::string::npos) return false;
    std::string all;
    for (const std::string& row : r) all += row + "\n";
    for (const char* over : {"Enter Your Name:", "QUIT?", "KOVA HELP", "ooo", "     Select Option      "})
      if (all.find(over) != std::string::npos) return false;
    return !r[24].empty();
  });
}

// The screen a start settled on.
enum class Settled { SignIn, PlainMenu, Neither };

// Waits for the screen a start settles on, however long the set-up takes (the bound
// is only a safety net): the sign-in, or the main menu waiting on its first choice
// with the truck gone by. A first run's set-up stuffs "3", which the menu takes and
// asks for the name first; only when the truck crossed the screen before that (its
// key reads eat the "3") does the plain menu wait instead, so on a first run the
// plain menu counts once the truck was seen.
inline Settled start_settles(const Pane& p, bool first_run, double seconds = 90) {
  bool truck = false;
  Settled seen = Settled::Neither;
  within(seconds, [&] {
    const std::vector<std::string> r = p.rows();
    bool menu = r[24].find("Browse, View, Edit, and Maintain the Shipping Log") != std::string::npos;
    for (int i = 0; i < 5; ++i) menu = menu && r[3 + 2 * i].find(kPrompts[i]) != std::string::npos;
    bool truck_now = false;
    for (const std::string& row : r) {
      if (row.find("Enter Your Name:") != std::string::npos) seen = Settled::SignIn;
      if (row.find("ooo") != std::string::npos) truck_now = true;
    }
    truck = truck || truck_now;
    if (seen == Settled::Neither && menu && !truck_now && (truck || !first_run)) seen = Settled::PlainMenu;
    return seen != Settled::Neither;
  });
  return seen;
}

// After the sign-in that a first run's stuffed "3" asked for, the main menu runs that
// choice: the configuration's menu opens, and Esc leaves it.
inline void leave_first_configuration(const Pane& p) {
  ASSERT_TRUE(p.shows("     Select Option      ")) << p.pane();
  p.send("Escape");
}

// Leaves from the main menu with 5 and Y: the question, then the exit code 0.
inline void quit_from_main_menu(const Pane& p) {
  p.send("5");
  ASSERT_TRUE(p.shows("QUIT? (Y/N)")) << p.pane();
  p.send("Y");
  ASSERT_EQ(p.exit_code(), 0) << p.pane();
}

// Today's date as yyyy-mm-dd, the way the independent reader shows a date field.
inline std::string today_iso() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

}  // namespace kova
