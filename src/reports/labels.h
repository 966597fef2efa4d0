// DBCHOSE2: the key handler of the labels' browse of the log headers.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::reports {

// Idle modes draw the highlighted shipment into the label picture; F5 to F9 search on
// index 1 to 5, a data key on the index in use; Esc and Enter end the browse.
int dbchose2(Runtime& rt, int mode, int column);

}  // namespace kova::reports
