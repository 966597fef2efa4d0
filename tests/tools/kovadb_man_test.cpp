// The manual page documents every command kovadb knows, with each of its options:
// the usage list the program prints is read back against the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "kovadb_run.h"

namespace kova::test {
namespace {

// The page's text with the roff escapes of dashes and fonts taken out.
std::string page_text(const std::string& path) {
  std::string page = TempDir::read(path);
  for (const char* escape : {"\\fB", "\\fI", "\\fR", "\\fP"})
    for (size_t at; (at = page.find(escape)) != std::string::npos;) page.erase(at, 3);
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
  return page;
}

// A usage line "  kovadb COMMAND REST": whether `line` is one, with its command and the
// rest (std::regex would cost this file most of its compile time).
bool usage_line(const std::string& line, std::string& command, std::string& rest) {
  const char* blanks = " \t\r\f\v";
  const size_t lead = line.find_first_not_of(blanks);
  if (lead == 0 || lead == std::string::npos || line.compare(lead, 7, "kovadb ") != 0) return false;
  const size_t from = lead + 7;
  const size_t to = std::min(line.find_first_of(blanks, from), line.size());
  if (to == from) return false;
  command = line.substr(from, to - from);
  rest = line.substr(to);
  return true;
}

// The options named in a text: each "--" followed by lower-case letters.
std::vector<std::string> options_in(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = text.find("--"); at != std::string::npos;) {
    size_t end = at + 2;
    while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
    if (end == at + 2) {
      at = text.find("--", at + 1);
      continue;
    }
    out.push_back(text.substr(at, end - at));
    at = text.find("--", end);
  }
  return out;
}

TEST(KovadbManual, EveryCommandAndOptionIsOnThePage) {
  const std::string page = page_text(KOVA_SOURCE_DIR "/doc/man/kovadb.1");
  ASSERT_FALSE(page.empty());
  const KovadbOutcome r = run_kovadb({});
  std::istringstream usage(r.err);
  int commands = 0;
  for (std::string line, command, rest; std::getline(usage, line);) {
    if (!usage_line(line, command, rest)) continue;
    ++commands;
    EXPECT_NE(page.find(".B kovadb " + command), std::string::npos) << "no entry for " << command;
    for (const std::string& option : options_in(rest))
      EXPECT_NE(page.find(option), std::string::npos) << command << " " << option;
  }
  EXPECT_GE(commands, 10) << r.err;
}

}  // namespace
}  // namespace kova::test
