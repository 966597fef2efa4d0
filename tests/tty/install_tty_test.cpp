// The program as an office installs it: `make install` staged under a scratch
// DESTDIR, the installed kovalog run in tmux on a first run in an empty directory, and
// the installed kovadb on the tables it made. An install where nothing can be written
// says so and copies nothing. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "kovalog_fixture.h"
#include "pane_fixture.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Runs the install script as `make install` does; its exit code and what it said.
int install(const std::string& destdir, const std::string& prefix, std::string& said) {
  said = run("DESTDIR=" + quoted(destdir) + " " + quoted(KOVA_SOURCE_DIR "/scripts/install.sh") + " " +
             quoted(KOVA_BUILD_DIR) + " " + quoted(prefix) + " 2>&1; echo \"CODE=$?\"");
  const size_t at = said.rfind("CODE=");
  return at == std::string::npos ? -1 : std::stoi(said.substr(at + 5));
}

TEST(Install, TheInstalledProgramRunsAFirstRunAndKovadbReadsItsTables) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir stage, data;
  std::string said;
  ASSERT_EQ(install(stage.path(), "/opt/kova", said), 0) << said;
  const std::string root = stage.path() + "/opt/kova";
  for (const char* f : {"/bin/kovalog", "/bin/kovadb", "/share/man/man1/kovalog.1", "/share/man/man1/kovadb.1"})
    EXPECT_TRUE(exists(root + f)) << f << "\n" << said;
  for (const char* f : {"LOGHEAD.FRM", "LOGDET.FRM", "KOVALOG.DOC", "KOVAHELP.DBF", "KOVAHELP.DBT", "KOVAHELP.NTX"})
    EXPECT_TRUE(exists(root + "/share/kovalog/" + f)) << f << "\n" << said;
  // The installed program takes its shipped files from beside its bin/: a manual
  // changed there is the one a first run puts in the data directory.
  const std::string manual = "AN OFFICE'S OWN MANUAL\r\n";
  std::FILE* doc = std::fopen((root + "/share/kovalog/KOVALOG.DOC").c_str(), "wb");
  ASSERT_NE(doc, nullptr);
  std::fputs(manual.c_str(), doc);
  std::fclose(doc);

  {
    ProgramPane t("install");
    t.start(data, root + "/bin/kovalog");
    const bool menu = start_settles(t, true) != Settled::Neither;
    EXPECT_TRUE(menu) << t.pane();
    // The sign-in of a first run (when it came) is left with Esc; then 5 and Y leave.
    if (t.pane().find("Enter Your Name:") != std::string::npos) t.send("Escape");
    within(3, [&] { return t.pane().find("Enter Your Name:") == std::string::npos; });
    t.send("5");
    EXPECT_TRUE(within(5, [&] { return t.pane().find("QUIT? (Y/N)") != std::string::npos; })) << t.pane();
    t.send("Y");
    EXPECT_EQ(t.exit_code(10), 0) << t.pane();
  }

  EXPECT_EQ(test::TempDir::read(data.file("KOVALOG.DOC")), manual);
  EXPECT_EQ(test::TempDir::read(data.file("LOGHEAD.FRM")), test::TempDir::read(root + "/share/kovalog/LOGHEAD.FRM"));
  EXPECT_EQ(test::TempDir::read(data.file("KOVAHELP.DBF")), test::TempDir::read(root + "/share/kovalog/KOVAHELP.DBF"));
  const std::string checked =
      run(quoted(root + "/bin/kovadb") + " check " + quoted(data.file("LOGHEAD.DBF")) + " 2>&1; echo CODE=$?");
  EXPECT_NE(checked.find("CODE=0"), std::string::npos) << checked;
}

TEST(Install, AnInstallWhereNothingCanBeWrittenSaysSoAndCopiesNothing) {
  // /proc takes no new entries, whoever asks (root included).
  std::string said;
  EXPECT_EQ(install("/proc/kova-stage", "/usr", said), 1) << said;
  EXPECT_NE(said.find("cannot write to /proc"), std::string::npos) << said;
  EXPECT_NE(said.find("nothing was installed"), std::string::npos) << said;
  EXPECT_EQ(said.find("Installing:"), std::string::npos) << said;
  std::string relative;
  EXPECT_EQ(install("", "usr/local", relative), 1);
  EXPECT_NE(relative.find("PREFIX must be an absolute path"), std::string::npos) << relative;
}

}  // namespace
}  // namespace kova
