// What `kovadb pack` keeps of a table: the file its name resolves to (a symbolic
// link stays a link, a table with other hard links is refused), every header byte
// but the count and date, the field descriptors as other tools wrote them, and the
// owner, group and mode. Foreign tables are written by Debian's GDAL, shapelib and
// python3-dbf in the test and read back by python3-dbf afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kovadb_run.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

namespace fs = std::filesystem;

bool sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

std::string header_of(const std::string& path) {
  const std::string bytes = TempDir::read(path);
  const size_t h =
      bytes.size() >= 10 ? (static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8) : 0;
  return bytes.substr(0, h);
}

// The header without bytes 1 to 7 (date and count), which a pack rewrites.
std::string kept_part(std::string header) { return header.size() > 8 ? header.erase(1, 7) : header; }

// Marks record `n` deleted in place, as another program would.
void delete_record(const std::string& path, int n) {
  const std::string bytes = TempDir::read(path);
  const size_t h = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const size_t r = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(h + (n - 1) * r));
  f.put('*');
}

struct Maker {
  const char* tool;
  const char* probe;  // a command that succeeds when the tool is installed
  // Writes T.dbf (name C 10, qty N 5) with the records abc 5, def 7, ghi 9 in `dir`.
  std::string (*make)(const std::string& dir);
};

const Maker kMakers[] = {
    {"GDAL", "ogr2ogr --version",
     [](const std::string& dir) {
       std::ofstream(dir + "/in.csv") << "name,qty\nabc,5\ndef,7\nghi,9\n";
       std::ofstream(dir + "/in.csvt") << "String(10),Integer(5)\n";
       return "cd '" + dir + "' && ogr2ogr -f 'ESRI Shapefile' T.dbf in.csv";
     }},
    {"shapelib", "command -v dbfcreate",
     [](const std::string& dir) {
       return "cd '" + dir +
              "' && dbfcreate T.dbf -s name 10 -n qty 5 0 && dbfadd T.dbf abc 5 && dbfadd T.dbf def 7 && "
              "dbfadd T.dbf ghi 9";
     }},
    {"python3-dbf", "/usr/bin/python3 -c 'import dbf'",
     [](const std::string& dir) {
       return "cd '" + dir +
              "' && /usr/bin/python3 -c \"import dbf\n"
              "t=dbf.Table('T.dbf','name C(10); qty N(5,0)',codepage='cp437',dbf_type='db3')\n"
              "t.open(dbf.READ_WRITE)\n"
              "for r in (('abc',5),('def',7),('ghi',9)): t.append(r)\n"
              "t.close()\"";
     }},
};

// What python3-dbf reads: the code page and the names of the records.
std::string read_with_python_dbf(const std::string& path) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import dbf,sys\nt=dbf.Table(sys.argv[1])\nt.open()\n"
      "print(t.codepage.name if hasattr(t.codepage,'name') else t.codepage)\n"
      "print(' '.join(r[0].strip() for r in t))\" '" +
      path + "' 2>&1";
  return run_shell(cmd);
}

TEST(KovadbPackKeeps, ForeignHeadersDescriptorsOwnerAndMode) {
  const bool root = geteuid() == 0;
  for (const Maker& m : kMakers) {
    if (!sh(m.probe)) {
      ADD_FAILURE() << m.tool << " is not installed (scripts/deps.sh test installs it)";
      continue;
    }
    TempDir dir;
    ASSERT_TRUE(sh(m.make(dir.path()))) << m.tool;
    const std::string t = dir.file("T.dbf");
    delete_record(t, 2);
    ASSERT_EQ(chmod(t.c_str(), 0660), 0);
    if (root) ASSERT_EQ(chown(t.c_str(), 65534, 65534), 0);
    const std::string before = header_of(t);
    const std::string python_before = read_with_python_dbf(t);

    KovadbOutcome r = run_kovadb({"pack", t});
    ASSERT_EQ(r.code, 0) << m.tool << ": " << r.err;
    EXPECT_EQ(r.out, "packed " + t + ": 2 records kept, 1 removed\n") << m.tool;
    const std::string after = header_of(t);
    EXPECT_EQ(kept_part(after), kept_part(before)) << m.tool << ": a header byte besides count and date changed";
    EXPECT_EQ(static_cast<unsigned char>(after[4]), 2u) << m.tool;
    struct stat st {};
    ASSERT_EQ(stat(t.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u) << m.tool;
    if (root) {
      EXPECT_EQ(st.st_uid, 65534u) << m.tool;
      EXPECT_EQ(st.st_gid, 65534u) << m.tool;
    }
    r = run_kovadb({"dump", t});
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "abc,5,\nghi,9,\n") << m.tool;
    // The code page python3-dbf read before is the one it reads after, and the records.
    const std::string python_after = read_with_python_dbf(t);
    EXPECT_EQ(python_after.substr(0, python_after.find('\n')), python_before.substr(0, python_before.find('\n')))
        << m.tool << ": " << python_after;
    EXPECT_NE(python_after.find("abc ghi"), std::string::npos) << m.tool << ": " << python_after;
  }
}

// NAME C 6 with the records ALPHA, BRAVO (deleted) and CHARLIE's first six letters.
void make_small(const std::string& path) {
  ASSERT_EQ(run_kovadb({"create", path, "-"}, "NAME,C,6\n").code, 0);
  const std::string lines = path + ".txt";
  std::ofstream(lines) << "\"ALPHA\"\r\n\"BRAVO\"\r\n\"CHARL\"\r\n";
  ASSERT_EQ(run_kovadb({"append", path, "FROM", lines, "DELIMITED"}).code, 0);
  delete_record(path, 2);
}

TEST(KovadbPackKeeps, ASymbolicLinkStaysALinkToThePackedTable) {
  TempDir dir;
  fs::create_directory(dir.file("real"));
  const std::string real = dir.file("real/T.DBF"), link = dir.file("L.DBF");
  make_small(real);
  fs::create_symlink(real, link);
  KovadbOutcome r = run_kovadb({"pack", link});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), real);
  r = run_kovadb({"check", real});
  EXPECT_EQ(r.out, "ok\n");
  r = run_kovadb({"dump", link});
  EXPECT_EQ(r.out, "NAME,*\nALPHA,\nCHARL,\n");
  EXPECT_FALSE(fs::exists(dir.file("L.$PK")));
  EXPECT_FALSE(fs::exists(dir.file("real/T.$PK")));
}

TEST(KovadbPackKeeps, ATableWithOtherHardLinksIsRefusedUntouched) {
  TempDir dir;
  const std::string t = dir.file("T.DBF"), other = dir.file("H.DBF");
  make_small(t);
  fs::create_hard_link(t, other);
  const std::string bytes = TempDir::read(t);
  KovadbOutcome r = run_kovadb({"pack", other});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("2 names (hard links)"), std::string::npos) << r.err;
  EXPECT_EQ(TempDir::read(t), bytes);
  EXPECT_EQ(fs::hard_link_count(t), 2u);
  EXPECT_EQ(run_kovadb({"check", t}).out, "ok\n");
}

}  // namespace
}  // namespace kova::test
