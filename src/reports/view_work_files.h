// The viewer's work files: "VF1"/"VF2" probes and the "VDB1" structure and "VDB2"
// line tables, all "<prefix><4 characters>.$$$", claimed by creating them exclusively
// so that no other viewer (of this station or another on the directory) has them.
#pragma once

#include <string>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::reports {

struct ViewWorkFiles {
  std::string id;         // the four characters every name shares
  std::string structure;  // "VDB1" + id + ".$$$"
  std::string lines;      // "VDB2" + id + ".$$$"
};

// Picks an id none of the four names uses yet, proves two files can be made by
// creating both probes exclusively, and erases them again once the two tables are
// reserved under the same id. False when the probes cannot be created (a full or
// read-only directory, no free handles): nothing is left behind then.
bool claim_view_work_files(Runtime& rt, ViewWorkFiles& out);

// Erases the two tables of a claim; other files are never touched.
void release_view_work_files(Runtime& rt, const ViewWorkFiles& files);

}  // namespace kova::reports
