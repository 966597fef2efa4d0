// The printer ports an administrator sets for every station of a data directory: the
// text file "KOVAPORT.CFG" beside the data directory's settings, read at start.
#pragma once

#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::shell {

inline constexpr std::string_view kPortSettingsFile = "KOVAPORT.CFG";

// Reads D_DBLOC + "KOVAPORT.CFG" when it exists and hands its ports to the printer
// routing, under the ports the environment sets. A file that cannot be read leaves
// the routing as the environment has it.
void load_port_settings(Runtime& rt);

}  // namespace kova::shell
