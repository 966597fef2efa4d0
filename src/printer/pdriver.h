// PDRIVER, "Printer Setup": the printer functions of the default driver as a menu
// that sends each code at once and gathers the set-up string XPSTRING.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::printer {

// The printer set-up screen. Alt-P calls it from any key wait once it has returned
// the first time; while it runs Alt-P calls nothing.
void pdriver(Runtime& rt);

// The first 30 characters of PD_NAME in WBLINK at the place, blanks after a shorter
// name; the colour is WHITE afterwards.
void show_printer_name(Runtime& rt, int row, int col);

}  // namespace kova::printer
