// kovashot takes the README's pictures from a scripted session: each screen is written
// as an SVG file, and the text it shows is that screen's (the pictures themselves are
// not compared by pixel).
#include <gtest/gtest.h>

#include <string>

#include "kovadb_run.h"

namespace kova::test {
namespace {

TEST(Kovashot, EveryScreenOfTheSessionIsWrittenAsAPicture) {
  TempDir out;
  const std::string said = run_shell(shell_quote(KOVASHOT_PATH) + " " + shell_quote(out.path()) + "; echo CODE=$?");
  ASSERT_NE(said.find("CODE=0"), std::string::npos) << said;
  struct Screen {
    const char* name;
    const char* shows;
  };
  for (const Screen& s :
       {Screen{"main-menu", "1  SHIPPING LOG"}, Screen{"shipping-log", "SHIPPING LOG - HEADER RECORDS"},
        Screen{"new-log", "[ FULL SCREEN EDIT ]"}, Screen{"reports", "KOVA SHIPPING LOG REPORTS"},
        Screen{"utilities", "MISC ROUTINES"}}) {
    const std::string svg = TempDir::read(out.file(std::string(s.name) + ".svg"));
    EXPECT_EQ(svg.substr(0, 4), "<svg") << s.name;
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << s.name;
    const size_t at = said.find(std::string("== ") + s.name + "\n");
    ASSERT_NE(at, std::string::npos) << said;
    const size_t next = said.find("\n== ", at + 1);
    EXPECT_NE(said.substr(at, next - at).find(s.shows), std::string::npos) << s.name << said.substr(at, next - at);
  }
}

}  // namespace
}  // namespace kova::test
