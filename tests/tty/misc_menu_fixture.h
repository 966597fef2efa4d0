// What the real-terminal tests of the table utilities share: an administrator's way
// from a first start to the "4  MISC ROUTINES" menu, and the waits on that menu.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kovalog_fixture.h"
#include "pane_fixture.h"

namespace kova {

inline bool menu_standing(const Pane& p, double seconds = kScreenWait) {
  return within(seconds, [&] {
    const std::string t = p.pane();
    return t.find("4  MISC ROUTINES") != std::string::npos && t.find("Enter Your Name:") == std::string::npos &&
           t.find("ooo") == std::string::npos && t.find("     Select Option      ") == std::string::npos;
  });
}

// Signs in (a first run may ask at once) and opens the Utilities menu.
inline void open_utilities(const Pane& p) {
  const Settled start = start_settles(p, true);
  ASSERT_NE(start, Settled::Neither) << p.pane();
  if (start == Settled::SignIn) {
    p.send("ADMIN Enter");
    ASSERT_NO_FATAL_FAILURE(leave_first_configuration(p));
    ASSERT_TRUE(menu_standing(p)) << p.pane();
  }
  p.send("4");
  ASSERT_TRUE(within(kScreenWait, [&] {
    return p.pane().find("Enter Your Name:") != std::string::npos ||
           p.pane().find("MISC ROUTINES    ") != std::string::npos;
  })) << p.pane();
  if (p.pane().find("Enter Your Name:") != std::string::npos) p.send("ADMIN Enter");
  ASSERT_TRUE(p.shows("   MISC ROUTINES    ")) << p.pane();
}

// Back on the menu: its frame shows and no utility box is left over it.
inline bool on_utilities_menu(const Pane& p) {
  return within(kScreenWait, [&] {
    const std::string t = p.pane();
    return t.find("Select Option") != std::string::npos && t.find("KELDWIN") == std::string::npos;
  });
}

inline void table_name(const Pane& p, const std::string& name) {
  ASSERT_TRUE(p.shows("Enter Database Name")) << p.pane();
  p.send(name + " Enter");
}

}  // namespace kova
