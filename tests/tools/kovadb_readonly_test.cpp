// Tables on a read-only share or CD: seek, check with an index and index into a
// writable folder work for a user who may only read the table, as info and dump do;
// an index left with an unfinished change by a killed writer is reported as waiting
// for a station that can write. The reading user is `nobody`, as root reads anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kovadb_run.h"
#include "services/files/fault_io.h"
#include "services/files/posix_io.h"
#include "services/table/ntx.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

namespace fs = std::filesystem;

// kovadb run as the user nobody, its output and exit code.
KovadbOutcome kovadb_as_nobody(const std::vector<std::string>& words) {
  std::string cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups '" + std::string(KOVADB_PATH) + "'";
  for (const std::string& w : words) cmd += " '" + w + "'";
  TempDir io;
  chmod(io.path().c_str(), 0777);
  cmd += " >'" + io.file("out") + "' 2>'" + io.file("err") + "'";
  const int status = std::system(cmd.c_str());
  KovadbOutcome r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = TempDir::read(io.file("out"));
  r.err = TempDir::read(io.file("err"));
  return r;
}

class KovadbReadOnly : public ::testing::Test {
 protected:
  // A read-only folder with T.DBF (NAME C 8) and T.NTX on NAME, files of mode 0444;
  // a writable folder for what nobody may write.
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the test reads as nobody, which needs root";
    ASSERT_EQ(run_kovadb({"create", file("T.DBF"), "-"}, "NAME,C,8\n").code, 0);
    std::ofstream(file("t.txt")) << "\"ALPHA\"\r\n\"BRAVO\"\r\n";
    ASSERT_EQ(run_kovadb({"append", file("T.DBF"), "FROM", file("t.txt"), "DELIMITED"}).code, 0);
    ASSERT_EQ(run_kovadb({"index", file("T.DBF"), "NAME", file("T.NTX")}).code, 0);
    for (const char* f : {"T.DBF", "T.NTX"}) chmod(file(f).c_str(), 0444);
    chmod(dir.path().c_str(), 0555);
    chmod(out.path().c_str(), 0777);
  }
  void TearDown() override { chmod(dir.path().c_str(), 0755); }
  std::string file(const std::string& name) const { return dir.file(name); }

  TempDir dir, out;
};

TEST_F(KovadbReadOnly, SeekCheckAndIndexReadATableTheUserMayOnlyRead) {
  KovadbOutcome r = kovadb_as_nobody({"seek", file("T.DBF"), file("T.NTX"), "BRAVO"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "2\nBRAVO,\n");
  r = kovadb_as_nobody({"check", file("T.DBF"), file("T.NTX")});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "ok\n");
  r = kovadb_as_nobody({"index", file("T.DBF"), "NAME", out.file("MINE.NTX")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(kovadb_as_nobody({"seek", file("T.DBF"), out.file("MINE.NTX"), "ALPHA"}).out, "1\nALPHA,\n");
}

TEST_F(KovadbReadOnly, AnUnfinishedChangeWaitsForAStationThatCanWrite) {
  chmod(dir.path().c_str(), 0755);
  chmod(file("T.NTX").c_str(), 0644);
  {
    // A writer dies in the middle of a change: its journal is named in the header.
    auto real = io::make_posix_io();
    io::FaultIO dying(*real);
    auto ix = table::NtxFile::open(dying, file("T.NTX"));
    dying.count_only(io::kOpWrite);
    dying.crash_at(3);
    EXPECT_THROW(ix->insert("CHARLIE ", 3), io::SimulatedCrash);
  }
  chmod(file("T.NTX").c_str(), 0444);
  const KovadbOutcome r = kovadb_as_nobody({"seek", file("T.DBF"), file("T.NTX"), "BRAVO"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("an unfinished change waits to be undone by a station that can write"), std::string::npos)
      << r.err;
  // A station that can write undoes it and the index answers again.
  chmod(file("T.NTX").c_str(), 0644);
  chmod(file("T.DBF").c_str(), 0644);
  std::ofstream(file("more.txt")) << "\"DELTA\"\r\n";
  EXPECT_EQ(run_kovadb({"append", file("T.DBF"), "FROM", file("more.txt"), "DELIMITED", "--index", file("T.NTX")}).code,
            0);
  EXPECT_EQ(run_kovadb({"check", file("T.DBF"), file("T.NTX")}).out, "ok\n");
}

}  // namespace
}  // namespace kova::test
