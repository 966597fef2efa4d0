// The manual page documents every command kovadb knows, with each of its options:
// the usage list the program prints is read back against the page.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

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

TEST(KovadbManual, EveryCommandAndOptionIsOnThePage) {
  const std::string page = page_text(KOVA_SOURCE_DIR "/doc/man/kovadb.1");
  ASSERT_FALSE(page.empty());
  const KovadbOutcome r = run_kovadb({});
  std::istringstream usage(r.err);
  const std::regex option(R"(--[a-z]+)");
  int commands = 0;
  for (std::string line; std::getline(usage, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, std::regex(R"(\s+kovadb (\S+)(.*))"))) continue;
    ++commands;
    EXPECT_NE(page.find(".B kovadb " + m[1].str()), std::string::npos) << "no entry for " << m[1];
    const std::string rest = m[2];
    for (std::sregex_iterator o(rest.begin(), rest.end(), option), end; o != end; ++o)
      EXPECT_NE(page.find(o->str()), std::string::npos) << m[1] << " " << o->str();
  }
  EXPECT_GE(commands, 10) << r.err;
}

}  // namespace
}  // namespace kova::test
