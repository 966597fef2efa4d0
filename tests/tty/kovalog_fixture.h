// What the program's real-terminal tests share: the screen a first run of the
// program settles on, and leaving from the main menu.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pane_fixture.h"

namespace kova {

// The screen a start settled on.
enum class Settled { SignIn, PlainMenu, Neither };

// Waits for the screen a start settles on, however long the set-up takes (the bound
// is only a safety net): the sign-in, or the main menu waiting on its first choice
// with the truck gone by. A first run's set-up stuffs "3", which the menu takes and
// asks for the name first; only when the truck crossed the screen before that (its
// key reads eat the "3") does the plain menu wait instead, so on a first run the
// plain menu counts once the truck was seen.
inline Settled start_settles(const Pane& p, bool first_run, double seconds = 90) {
  static const char* const prompts[] = {"1  SHIPPING LOG   ", "2  REPORTS        ", "3  CONFIGURATION  ",
                                        "4  MISC ROUTINES  ", "5  EXIT           "};
  bool truck = false;
  Settled seen = Settled::Neither;
  within(seconds, [&] {
    const std::vector<std::string> r = p.rows();
    bool menu = r[24].find("Browse, View, Edit, and Maintain the Shipping Log") != std::string::npos;
    for (int i = 0; i < 5; ++i) menu = menu && r[3 + 2 * i].find(prompts[i]) != std::string::npos;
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

}  // namespace kova
