// The index groups of the set-up: which index files each table gets, which of them
// start a rebuild when missing, and the daily rebuild by the date of the first one.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::data {

struct GroupIndex {
  std::string_view name;  // without ".NTX"
  std::string_view key;
  bool watched;  // its absence alone starts a rebuild
};

struct IndexGroup {
  std::string_view dir_var;             // "D_DBLOC"
  std::string_view table;               // "LOGHEAD", without ".DBF"
  std::span<const GroupIndex> indexes;  // in build order; the first is the dated file
  std::string_view message;
  std::string_view failure;
};

// The eight groups in the order they are checked.
std::span<const IndexGroup> index_groups();

// Opens a table for an index rebuild in the current work area; false when it is
// missing or stays refused. The program may hand in its own (with count-down boxes);
// it should take exclusive use, since a rebuild replaces index files that other
// stations would otherwise be reading and updating at that moment.
using TableOpener = std::function<bool(Runtime& rt, std::string_view dos_name, int attempts)>;
// The plain opener: exclusive use, `attempts` tries two seconds apart, false at once
// for a missing table; other open errors go to the handler.
bool open_for_rebuild(Runtime& rt, std::string_view dos_name, int attempts);

// True when the group must be rebuilt: a watched file is missing, or daily indexing is
// on and the first index file is not dated today, or `force`.
bool group_needs_rebuild(Runtime& rt, const IndexGroup& group, bool force);

// Checks every group and rebuilds those that need it (CINDEX when D_VISUAL, else
// INDEX ON). A table that does not open gets the tone and the failure message. Returns
// the number of groups rebuilt.
int rebuild_index_groups(Runtime& rt, bool force, const TableOpener& opener = {});

}  // namespace kova::data
