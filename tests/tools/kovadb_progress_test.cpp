// The progress line of kovadb's long commands: shown on a terminal only, with a
// percentage and a rate, redrawn a few times a second and erased at the end; silent
// for scripts and with --quiet.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kovadb_run.h"
#include "tools/kovadb_progress.h"

namespace kova::test {
namespace {

TEST(KovadbProgress, RedrawsAFewTimesASecondAndErasesItself) {
  std::ostringstream err;
  auto t = std::chrono::steady_clock::time_point{};
  {
    tools::ProgressLine p(err, true, "indexing T.DBF", "records", [&] { return t; });
    for (uint64_t r = 1; r <= 100000; ++r) {
      if (r % 1000 == 0) t += std::chrono::milliseconds(10);  // 1 s for the whole run
      p.update(r, 100000);
    }
  }
  const std::string s = err.str();
  size_t draws = 0;
  for (size_t at = 0; (at = s.find("indexing T.DBF: ", at)) != std::string::npos; ++at) ++draws;
  EXPECT_GE(draws, 3u) << s;
  EXPECT_LE(draws, 8u) << "at most five a second, and the last" << s;
  EXPECT_NE(s.find("indexing T.DBF: 100% (100000 of 100000 records, 100.0 krecords/s)"), std::string::npos) << s;
  EXPECT_EQ(s.substr(s.size() - 4), "\r\033[K") << "the line is erased at the end";

  std::ostringstream quiet;
  {
    tools::ProgressLine p(quiet, false, "indexing", "records");
    for (uint64_t r = 1; r <= 10000; ++r) p.update(r, 10000);
  }
  EXPECT_EQ(quiet.str(), "");
}

// kovadb on a terminal (a pseudo-terminal made by script(1)) and off one.
std::string on_a_terminal(const std::string& command) {
  return run_shell("script -qec " + shell_quote(command) + " /dev/null");
}

TEST(KovadbProgress, ShownOnATerminalOnlyAndNeverWithQuiet) {
  if (run_shell("command -v script").empty()) GTEST_SKIP() << "script(1) is not installed";
  TempDir dir;
  dir.write("S.TXT", "N,N,8\n");
  ASSERT_EQ(run_kovadb({"create", dir.file("T.DBF"), dir.file("S.TXT")}).code, 0);
  std::string csv = "N\n";
  for (int i = 0; i < 5000; ++i) csv += std::to_string(i) + "\n";
  dir.write("in.csv", csv);
  const std::string kovadb = shell_quote(KOVADB_PATH);
  const std::string t = shell_quote(dir.file("T.DBF"));
  std::string shown = on_a_terminal(kovadb + " import " + t + " FROM " + shell_quote(dir.file("in.csv")));
  EXPECT_NE(shown.find("importing "), std::string::npos) << shown;
  EXPECT_NE(shown.find("100% ("), std::string::npos) << shown;
  shown = on_a_terminal(kovadb + " index " + t + " N " + shell_quote(dir.file("T.NTX")));
  EXPECT_NE(shown.find("100% (5000 of 5000 records"), std::string::npos) << shown;
  shown = on_a_terminal(kovadb + " export " + t + " >/dev/null");
  EXPECT_NE(shown.find("exporting "), std::string::npos) << shown;

  const std::string quiet = on_a_terminal(kovadb + " index " + t + " N " + shell_quote(dir.file("T.NTX")) + " --quiet");
  EXPECT_EQ(quiet.find('%'), std::string::npos) << quiet;
  EXPECT_NE(quiet.find("indexed 5000 records"), std::string::npos) << quiet;
  // Off a terminal nothing but the command's own words.
  const KovadbOutcome piped = run_kovadb({"index", dir.file("T.DBF"), "N", dir.file("T.NTX")});
  EXPECT_EQ(piped.err, "");
  // The engine's long passes over every record report through the same line.
  shown = on_a_terminal(kovadb + " check " + t);
  EXPECT_NE(shown.find("checking "), std::string::npos) << shown;
  EXPECT_NE(shown.find("100% (5000 of 5000 records"), std::string::npos) << shown;
  dir.write("more.txt", csv.substr(2));  // the numbers, one a line, as an SDF text
  shown = on_a_terminal(kovadb + " append " + t + " FROM " + shell_quote(dir.file("more.txt")) + " SDF");
  EXPECT_NE(shown.find("appending "), std::string::npos) << shown;
  EXPECT_NE(shown.find("appended 5000 records"), std::string::npos) << shown;
  shown = on_a_terminal(kovadb + " pack " + t);
  EXPECT_NE(shown.find("packing "), std::string::npos) << shown;
  EXPECT_NE(shown.find("100% (10000 of 10000 records"), std::string::npos) << shown;
}

}  // namespace
}  // namespace kova::test
