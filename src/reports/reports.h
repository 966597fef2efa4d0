// REPORTS, the second entry of the main menu: a framed list of six report options
// that runs the chosen one and comes back until Esc.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::reports {

// The reports menu. XPSTRING (public) is emptied on entry and by "Printer Setup";
// XSTRING (private, seen by the reports) lists the refused print-file extensions.
void reports(Runtime& rt);

}  // namespace kova::reports
