// FOPENDB: the six tables of the shipping log in their fixed work areas 1 to 6 (the
// letters A to F name them), each with its index files in order and order 1 in control.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// The work areas the log procedures name by letter.
inline constexpr int kCustomerArea = 1;    // A: D_CUSLOC CUSTOMER
inline constexpr int kLogHeadArea = 2;     // B: D_DBLOC LOGHEAD
inline constexpr int kLogDetArea = 3;      // C: D_DBLOC LOGDET
inline constexpr int kInvArea = 4;         // D: D_INVLOC INV
inline constexpr int kPosShipperArea = 5;  // E: D_POSLOC SHIPPER, optional
inline constexpr int kShippersArea = 6;    // F: D_DBLOC SHIPPERS

// FOPENDB: opens areas 1 to 6 shared through USE_NET. True when the five required
// tables are open (the point-of-sale shipper table may be missing). A customer or
// inventory table that cannot be opened fails quietly (the count-down was seen); the
// log's own tables fail with a tone and a row-24 message. Areas opened before the one
// that failed stay open. Errors of the index files go to the installed handler.
bool fopendb(Runtime& rt);

}  // namespace kova::shiplog
