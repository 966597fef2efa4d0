// ALLHERE: makes sure everything the log needs is on disk. A first run writes the
// settings file, the tables with sample records, the printer files and the start batch
// file; every run rebuilds the index groups that are missing or, daily, out of date.
#pragma once

#include <functional>
#include <string>

#include "data/allhere_indexes.h"

namespace kova {
class Runtime;
}

namespace kova::data {

struct AllhereOptions {
  // ALLHERE called with an argument: every index group is rebuilt whatever the dates.
  bool rebuild_all = false;
  // Gives every D_ setting its first-run value; the shell owns the defaults, so the
  // start sequence hands them in. Without it the settings keep the values they hold.
  std::function<void(Runtime&)> setting_defaults;
  // Opens a table for an index rebuild; empty: open_for_rebuild.
  TableOpener open_table;
  // The manual, written as D_MODULE + ".DOC" in the current directory when that file
  // is missing; empty: no manual is written.
  std::string manual;
  // The installation's folder of shipped files (report forms, the manual, the empty
  // help table); a file found there is copied in place of the program's own copy.
  // Empty: the program's own copies.
  std::string shipped_dir;
};

// Returns the number of index groups rebuilt.
int allhere(Runtime& rt, const AllhereOptions& options = {});

}  // namespace kova::data
