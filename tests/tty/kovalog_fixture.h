// What the program's real-terminal tests share: the screen a first run of the
// program settles on, and leaving from the main menu.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pane_fixture.h"

namespace kova {

// How a first run's start settled. The set-up stuffs "3", which the main menu takes
// and asks for the name first; when the truck crosses the screen before that, its key
// reads eat the "3" and the plain menu waits instead.
enum class FirstRun { SignIn, PlainMenu, Unsettled };

// Waits for the screen a first run settles on, however long the set-up takes (the
// bound is only a safety net): the sign-in, or the truck gone by and the main menu
// waiting on its first choice.
inline FirstRun first_run_settles(const Pane& p, double seconds = 90) {
  static const char* const prompts[] = {"1  SHIPPING LOG   ", "2  REPORTS        ", "3  CONFIGURATION  ",
                                        "4  MISC ROUTINES  ", "5  EXIT           "};
  bool truck = false;
  FirstRun seen = FirstRun::Unsettled;
  within(seconds, [&] {
    const std::vector<std::string> r = p.rows();
    bool menu = r[24].find("Browse, View, Edit, and Maintain the Shipping Log") != std::string::npos;
    for (int i = 0; i < 5; ++i) menu = menu && r[3 + 2 * i].find(prompts[i]) != std::string::npos;
    for (const std::string& row : r) {
      if (row.find("Enter Your Name:") != std::string::npos) seen = FirstRun::SignIn;
      if (row.find("ooo") != std::string::npos) truck = true;
    }
    if (seen == FirstRun::Unsettled && menu && truck && r[23].find("ooo") == std::string::npos)
      seen = FirstRun::PlainMenu;
    return seen != FirstRun::Unsettled;
  });
  return seen;
}

// Leaves from the main menu with 5 and Y: the question, then the exit code 0.
inline void quit_from_main_menu(const Pane& p) {
  p.send("5");
  ASSERT_TRUE(p.shows("QUIT? (Y/N)")) << p.pane();
  p.send("Y");
  ASSERT_EQ(p.exit_code(), 0) << p.pane();
}

}  // namespace kova
