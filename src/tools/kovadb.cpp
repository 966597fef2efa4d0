// kovadb, the table engine's command line: `kovadb COMMAND ARGS...`. Each command
// lives in its own file and is listed in kovadb_commands.h.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "kovadb_commands.h"
#include "kovadb_common.h"
#include "services/value/error.h"

int main(int argc, char** argv) {
  using namespace kova::tools;
  const std::vector<TableCommand> commands = all_commands();
  // --quiet, anywhere among the words, silences the progress lines of long commands.
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--quiet")
      ::setenv("KOVADB_QUIET", "1", 1);
    else
      words.push_back(argv[i]);
  }
  if (!words.empty()) {
    const std::string name = words[0];
    for (const TableCommand& c : commands) {
      if (name != c.name) continue;
      try {
        return c.run(Args(words.begin() + 1, words.end()), std::cin, std::cout, std::cerr);
      } catch (const kova::RuntimeError& e) {
        // What a command does not report itself ends it here, told the same way.
        std::cerr << "kovadb: " << explain(e) << "\n";
        return kFaults;
      }
    }
    std::cerr << "kovadb: unknown command " << name << '\n';
  }
  std::cerr << "usage:\n";
  for (const TableCommand& c : commands) std::cerr << "  kovadb " << c.usage << '\n';
  return 2;
}
