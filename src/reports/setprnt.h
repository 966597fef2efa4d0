// The two services every report uses to reach the printer: _SETPRNT routes it to a
// port or a print file, SENDCODES sends the printer set-up string picked before.
#pragma once

#include <string>
#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::reports {

// _SETPRNT: "1", "2" and "3" route the printer to LPT1 to LPT3, the empty text (or
// blanks) to the standard printer, anything else to that print file (".PRN" added to
// a name without an extension; the file is created afresh). Returns "".
std::string setprnt(Runtime& rt, std::string_view port_or_file);

// SENDCODES: XPSTRING, when it holds anything, written at the printer's current row
// and column on whatever routing is in force; the console echo is off meanwhile.
// An empty (or missing) XPSTRING sends nothing and leaves PROW()/PCOL() alone.
std::string sendcodes(Runtime& rt);

}  // namespace kova::reports
