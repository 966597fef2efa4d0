// Opening a table that other stations may hold: USE_NET retries a refused open with a
// count-down box between attempts; USE_NET1 retries quietly with a tone.
#pragma once

#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::shell {

// How many times a table is tried when the caller does not say; 0 means until it opens.
inline constexpr int kDefaultOpenAttempts = 5;

// USE_NET: opens the table (name with or without ".DBF", directory prefix included)
// in the current work area, exclusively or shared. True when it is open. A name that
// exists neither as given nor with ".DBF" gives false at once. An open refused because
// another station holds the table shows the count-down box, waits up to 2 seconds (a
// key shortens the wait) and tries again, `attempts` times in all (0: for ever). Any
// other failure, a file system without locks included, goes to the program's
// open-error handler (thrown on when none is installed): false when it abandons the
// open, another try when it asks for one.
bool use_net(Runtime& rt, std::string_view name, bool exclusive = false, int attempts = kDefaultOpenAttempts);
// USE_NET1: the same without the file test, the box or the wait; a tone between tries.
bool use_net1(Runtime& rt, std::string_view name, bool exclusive = false, int attempts = kDefaultOpenAttempts);

}  // namespace kova::shell
