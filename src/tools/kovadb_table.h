// The table commands of kovadb: info, dump, create, check, pack and zap. Each takes the
// words after the command name and returns the program's exit code.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kova::tools {

using Args = std::vector<std::string>;

struct TableCommand {
  const char* name;
  const char* usage;
  int (*run)(const Args& args, std::istream& in, std::ostream& out, std::ostream& err);
};

// info TABLE [INDEX ...] | dump TABLE [--sdf] | create TABLE STRUCTURE | check TABLE [INDEX ...] |
// pack TABLE [INDEX ...] | zap TABLE [INDEX ...]
const std::vector<TableCommand>& table_commands();

}  // namespace kova::tools
