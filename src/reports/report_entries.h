// The reports that entries 2 to 6 of the reports menu run. Each starts after the
// menu has sent the printer set-up string and returns to the menu when done.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::reports {

void report1(Runtime& rt);  // "Shipping Log Header Reports"
void report2(Runtime& rt);  // "Shipping Log Detail Reports"
void labels(Runtime& rt);   // "Customer Address Labels"
void cfrpt(Runtime& rt);    // "Config Status"
void viewrpt(Runtime& rt);  // "View Reports On Screen"

}  // namespace kova::reports
