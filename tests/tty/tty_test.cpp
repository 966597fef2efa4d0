// The program a person sees: the terminal demo runs in tmux at 80 x 25 in a fresh
// directory under several TERM settings; keys are typed with tmux and the pane is read
// back at each step (a form, a menu, a list, a browse), then the file of answers.
// Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pane_fixture.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

// The colours in force where `text` first appears in a colour capture: tmux writes
// only the changes of colour, so the SGR sequences are followed from the start.
struct Colours {
  int fg = 39, bg = 49;  // SGR numbers; 39 and 49 are the defaults
  bool bold = false;     // how an 8-colour terminal (screen, linux) shows a bright colour
  bool bright_white() const { return fg == 97 || (fg == 37 && bold); }
};
Colours colours_at(const std::string& colour_pane, const std::string& text) {
  Colours c;
  const size_t end = colour_pane.find(text);
  for (size_t at = colour_pane.find("\x1b["); at < end; at = colour_pane.find("\x1b[", at + 1)) {
    const size_t m = colour_pane.find_first_not_of("0123456789;", at + 2);
    if (m == std::string::npos || colour_pane[m] != 'm') continue;
    std::vector<int> params;
    std::string digits;
    for (size_t i = at + 2; i <= m; ++i) {
      if (i < m && colour_pane[i] != ';') {
        digits += colour_pane[i];
        continue;
      }
      params.push_back(digits.empty() ? 0 : std::stoi(digits));
      digits.clear();
    }
    for (size_t i = 0; i < params.size(); ++i) {
      const int p = params[i];
      if (p == 0)
        c = {};
      else if (p == 1)
        c.bold = true;
      else if (p == 22)
        c.bold = false;
      else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || p == 39)
        c.fg = p;
      else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107) || p == 49)
        c.bg = p;
      else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
        // 256-colour form: the first eight are the plain colours, the next eight bright.
        const int n = params[i + 2];
        const int sgr = n < 8 ? n + 30 : n < 16 ? n - 8 + 90 : -1;
        (p == 38 ? c.fg : c.bg) = p == 38 ? sgr : (sgr < 0 ? -1 : sgr + 10);
        i += 2;
      }
    }
  }
  return c;
}

// The demo ends its session when it ends, leaving its exit code in EXITCODE.
constexpr const char* kDemoScript =
    "\"$1\"\n"
    "echo $? > EXITCODE\n";

bool cursor_at(const Pane& t, int row, int col) {
  const std::string want = std::to_string(row) + "," + std::to_string(col) + "\n";
  return within(kScreenWait, [&] { return t.cursor() == want; });
}

bool ended(const ProgramPane& t) {
  return within(kScreenWait,
                [&] { return run(t.tmux() + " has-session -t demo 2>/dev/null && echo running").empty(); });
}

class TtyDemo : public ::testing::TestWithParam<const char*> {};

TEST_P(TtyDemo, FormMenuListAndBrowseAsAPersonSeesThem) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::string term = GetParam();
  test::TempDir dir;
  ProgramPane t("tty-" + term, "demo");
  t.start(dir, KOVA_TTY_DEMO, kDemoScript, term);

  // The form: the frame, the title, two fields, the cursor in the first.
  // (ncurses draws from the top down: once a row shows, the rows above it are drawn.)
  ASSERT_TRUE(t.shows("Cases:   0")) << t.pane();
  EXPECT_NE(t.pane().find("KOVA LOG terminal check"), std::string::npos);
  EXPECT_NE(t.row(0).find("╔═══"), std::string::npos) << t.pane();
  EXPECT_EQ(t.row(3).rfind("║    Customer:            ", 0), 0u) << t.pane();
  EXPECT_EQ(colours_at(t.pane(true), "Customer:").bg, 44) << "W+/B: blue background";
  EXPECT_TRUE(colours_at(t.pane(true), "Customer:").bright_white()) << "W+/B: bright white";
  EXPECT_TRUE(cursor_at(t, 3, 15));
  t.send("-l acme");
  ASSERT_TRUE(t.shows("Customer: ACME      ")) << t.pane();
  t.send("F1");  // bound: shows who waits and for which field
  EXPECT_TRUE(t.shows("Help for TTYDEMO XNAME")) << t.pane();
  t.send("Enter");
  t.send("F1");
  EXPECT_TRUE(t.shows("Help for TTYDEMO XCASES")) << t.pane();
  t.send("-l 12");
  t.send("Enter");

  // The menu: three prompts, the first lit, its message on row 23; Down moves on.
  ASSERT_TRUE(t.shows("Open the shipping log")) << t.pane();
  EXPECT_NE(t.row(6).find("Log    Reports    Quit"), std::string::npos) << t.pane();
  t.send("Down");
  ASSERT_TRUE(t.shows("Print the log")) << t.pane();
  const Colours bar = colours_at(t.pane(true), "Reports");
  EXPECT_EQ(bar.bg, 47) << "the bar (N/W) on Reports";
  EXPECT_EQ(bar.fg, 30);
  EXPECT_EQ(colours_at(t.pane(true), "Quit").bg, 44);
  t.send("Enter");

  // The list in its box.
  ASSERT_TRUE(t.shows("FedEx")) << t.pane();
  EXPECT_NE(t.row(8).find("┌────"), std::string::npos) << t.pane();
  t.send("Down");
  t.send("Down");
  EXPECT_TRUE(t.shows("│DHL")) << t.pane();
  t.send("Enter");

  // The browse over the table the demo made.
  ASSERT_TRUE(t.shows("Customer pickup")) << t.pane();
  EXPECT_NE(t.row(15).find("CODE NAME"), std::string::npos) << t.pane();
  EXPECT_NE(t.row(16).find("UPS  United Parcel"), std::string::npos) << t.pane();
  EXPECT_NE(t.row(19).find("PICK Customer pickup"), std::string::npos) << t.pane();
  t.send("Down");
  t.send("Escape");

  ASSERT_TRUE(ended(t)) << t.pane();
  EXPECT_EQ(test::TempDir::read(dir.file("EXITCODE")), "0\n");
  EXPECT_EQ(test::TempDir::read(dir.file("TTYDEMO.TXT")),
            "NAME=ACME      \nCASES=12\nMENU=2\nACHOICE=3\nDBEDIT=2\nLASTKEY=27\n");
  EXPECT_NE(test::TempDir::read(dir.file("SHIPPERS.DBF")).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TtyDemo, ::testing::Values("tmux-256color", "xterm-256color", "screen", "linux"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace kova
