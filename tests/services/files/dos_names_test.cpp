// DOS names to host paths: drives, the current directory, case-blind lookup, upper-case
// new names and `..` kept inside the drive.
#include "services/files/dos_names.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "services/files/dos_mask.h"
#include "services/files/posix_io.h"
#include "support/temp_dir.h"

namespace kova::files {
namespace {

// Tests how DOS names become host paths, and how masks match names. Each test builds a DosNames
// from a map that takes the place of the environment, a current directory and the POSIX file
// layer, with two temporary directories serving as drives C and L. resolve() fills a HostName with
// the path and with what exists of it, while resolve_mask() splits a text into a directory and a
// pattern. The mask functions are plain text functions and are tested without files.
EnvLookup env_of(std::map<std::string, std::string> vars) {
  // The map is moved into the lambda, so the returned function stays valid after env_of has ended.
  // A name not in the map gives nullopt, like an unset variable.
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

class DosNamesTest : public ::testing::Test {
 protected:
  // The directories and files are spelled in upper, lower and mixed case, so a lookup that only
  // changes the case of the DOS name would miss some of them.
  DosNamesTest() {
    std::filesystem::create_directories(c.file("KOVAINV"));
    std::filesystem::create_directories(c.file("kovaar"));
    std::filesystem::create_directories(c.file("data"));
    c.write("KOVAINV/INV.DBF", "i");
    c.write("kovaar/Customer.dbf", "c");
    c.write("data/KOVALOG.CFG", "k");
    l.write("LOG.DBF", "l");
  }
  DosNames names_with(std::map<std::string, std::string> env, const std::string& cwd) {
    return DosNames(*fs, env_of(std::move(env)), cwd);
  }
  test::TempDir c, l;
  std::unique_ptr<io::FileIO> fs = io::make_posix_io();
};

TEST_F(DosNamesTest, TranslatesNamesOnMappedDrives) {
  // Drive L is given with a trailing slash, which must not show up in the results: "L:\" has to
  // give l.path() as it is.
  DosNames names = names_with({{"KOVA_DRIVE_C", c.path()}, {"KOVA_DRIVE_L", l.path() + "/"}}, c.file("data"));
  struct Case {
    const char* dos;
    std::string host;
    // found speaks of the whole name and dir_found of the directory that holds it. A new file in
    // an existing directory gives false and true, and that is the case where it could be created.
    bool found, dir_found;
  };
  // A name without a leading separator starts in the current directory, and one with it at the
  // root of the drive. "L:log.dbf" starts at the root of L, because the current directory is on C.
  // In "KOVAINV\..\.\kovalog.cfg" the data directory has no KOVAINV, yet the two dots cancel it by
  // name alone. Spaces at both ends are dropped, and parts that do not exist are put in upper
  // case.
  const Case cases[] = {
      {"KOVALOG.CFG", c.file("data/KOVALOG.CFG"), true, true},
      {"KOVALOG.cfg", c.file("data/KOVALOG.CFG"), true, true},
      {"c:kovalog.Cfg", c.file("data/KOVALOG.CFG"), true, true},
      {"\\KOVAINV\\inv.dbf", c.file("KOVAINV/INV.DBF"), true, true},
      {"\\kovainv\\", c.file("KOVAINV"), true, true},
      {"/KOVAAR/CUSTOMER.DBF", c.file("kovaar/Customer.dbf"), true, true},
      {"C:\\KovaAR\\customer.DBF", c.file("kovaar/Customer.dbf"), true, true},
      {"new.dbf", c.file("data/NEW.DBF"), false, true},
      {"\\newdir\\x.dbf", c.file("NEWDIR/X.DBF"), false, false},
      {"..\\KOVAINV\\INV.DBF", c.file("KOVAINV/INV.DBF"), true, true},
      {"KOVAINV\\..\\.\\kovalog.cfg", c.file("data/KOVALOG.CFG"), true, true},
      {"l:\\log.dbf", l.file("LOG.DBF"), true, true},
      {"L:log.dbf", l.file("LOG.DBF"), true, true},
      {"L:\\", l.path(), true, true},
      {"\\", c.path(), true, true},
      {"", c.file("data"), true, true},
      {"  kovalog.cfg    ", c.file("data/KOVALOG.CFG"), true, true},
      {"NEW.DBF   ", c.file("data/NEW.DBF"), false, true},
  };
  for (const Case& k : cases) {
    HostName host;
    // A missing file or directory is not an error here; only the two flags tell of it.
    ASSERT_TRUE(names.resolve(k.dos, host).ok()) << k.dos;
    EXPECT_EQ(host.path, k.host) << k.dos;
    EXPECT_EQ(host.found, k.found) << k.dos;
    EXPECT_EQ(host.dir_found, k.dir_found) << k.dos;
  }
}

TEST_F(DosNamesTest, DotDotNeverLeavesTheDrive) {
  DosNames names = names_with({{"KOVA_DRIVE_C", c.path()}, {"KOVA_DRIVE_L", l.path()}}, c.file("data"));
  // From data, the first step up reaches the root of C and the further ones stay there. What is
  // left, etc\passwd, does not exist below that root and so comes out in upper case.
  for (const char* dos :
       {"..\\..\\..\\..\\etc\\passwd", "\\..\\..\\etc\\passwd", "C:..\\..\\..\\etc\\passwd", "/../../etc/passwd"}) {
    HostName host;
    ASSERT_TRUE(names.resolve(dos, host).ok()) << dos;
    EXPECT_EQ(host.path, c.file("ETC/PASSWD")) << dos;
  }
  HostName host;
  ASSERT_TRUE(names.resolve("L:\\..\\..\\x", host).ok());
  EXPECT_EQ(host.path, l.file("X"));

  // A current directory outside the drive's root is itself the floor.
  DosNames outside = names_with({{"KOVA_DRIVE_C", l.path()}}, c.file("data"));
  // Both steps up are dropped, and x lands in the current directory, not at the mapped root.
  ASSERT_TRUE(outside.resolve("..\\..\\x", host).ok());
  EXPECT_EQ(host.path, c.file("data/X"));
}

TEST_F(DosNamesTest, UnmappedDrivesAndBadNamesAreErrors) {
  DosNames names = names_with({{"KOVA_DRIVE_C", c.path()}}, c.file("data"));
  HostName host;
  EXPECT_EQ(names.resolve("Q:\\X.DBF", host).err, ENODEV);
  EXPECT_EQ(names.resolve("q:x", host).err, ENODEV);
  // The length is given so that the zero byte becomes part of the name.
  EXPECT_EQ(names.resolve(std::string_view("A\0B", 3), host).err, EINVAL);
  EXPECT_FALSE(names.drive_root('Q'));
  EXPECT_EQ(names.drive_root('c'), c.path());
}

TEST_F(DosNamesTest, CurrentDriveDefaultsToCMappedAtTheHostRoot) {
  DosNames plain = names_with({}, c.file("data"));
  EXPECT_EQ(plain.current_drive(), 'C');
  HostName host;
  ASSERT_TRUE(plain.resolve("kovalog.cfg", host).ok());
  EXPECT_EQ(host.path, c.file("data/KOVALOG.CFG"));
  // With C at the host root, an absolute host path is also a valid DOS name, and its last parts
  // are still found whatever their case.
  ASSERT_TRUE(plain.resolve(c.path() + "/kovainv/inv.dbf", host).ok());
  EXPECT_EQ(host.path, c.file("KOVAINV/INV.DBF"));
  ASSERT_TRUE(plain.resolve("\\", host).ok());
  EXPECT_EQ(host.path, "/");
  EXPECT_EQ(plain.resolve("D:\\X", host).err, ENODEV);

  // KOVA_DRIVE picks another letter as current; C is then unmapped unless set.
  DosNames on_l = names_with({{"KOVA_DRIVE", "l:"}, {"KOVA_DRIVE_L", l.path()}}, l.path());
  EXPECT_EQ(on_l.current_drive(), 'L');
  ASSERT_TRUE(on_l.resolve("\\LOG.DBF", host).ok());
  EXPECT_EQ(host.path, l.file("LOG.DBF"));
  EXPECT_EQ(on_l.resolve("C:\\X", host).err, ENODEV);
}

TEST_F(DosNamesTest, PrefersTheExactThenTheUpperCaseSpelling) {
  // Needs a host file system that tells dup.txt and DUP.TXT apart; otherwise the second write
  // would replace the first.
  c.write("data/dup.txt", "lower");
  c.write("data/DUP.TXT", "upper");
  c.write("data/Mixed.Txt", "mixed");
  DosNames names = names_with({{"KOVA_DRIVE_C", c.path()}}, c.file("data"));
  HostName host;
  ASSERT_TRUE(names.resolve("dup.txt", host).ok());
  EXPECT_EQ(host.path, c.file("data/dup.txt"));
  // This spelling matches neither file exactly, so the upper-case one wins.
  ASSERT_TRUE(names.resolve("Dup.Txt", host).ok());
  EXPECT_EQ(host.path, c.file("data/DUP.TXT"));
  // Neither the exact nor the upper-case spelling exists, which leaves the case-blind match.
  ASSERT_TRUE(names.resolve("MIXED.TXT", host).ok());
  EXPECT_EQ(host.path, c.file("data/Mixed.Txt"));
}

TEST_F(DosNamesTest, SplitsMasksIntoDirectoryAndPattern) {
  DosNames names = names_with({{"KOVA_DRIVE_C", c.path()}, {"KOVA_DRIVE_L", l.path()}}, c.file("data"));
  struct Case {
    const char* dos;
    std::string dir, mask;
  };
  // A text that names a directory gets the mask *.*, while a given mask keeps the case in which it
  // was typed. From data, ".." is the root of C.
  const Case cases[] = {
      {"*.CFG", c.file("data"), "*.CFG"},
      {"\\kovainv\\*.dbf", c.file("KOVAINV"), "*.dbf"},
      {"\\KOVAINV\\", c.file("KOVAINV"), "*.*"},
      {"L:*.*", l.path(), "*.*"},
      {"L:", l.path(), "*.*"},
      {"\\*.DBF", c.path(), "*.DBF"},
      {"..", c.path(), "*.*"},
  };
  for (const Case& k : cases) {
    std::string dir, mask;
    ASSERT_TRUE(names.resolve_mask(k.dos, dir, mask).ok()) << k.dos;
    EXPECT_EQ(dir, k.dir) << k.dos;
    EXPECT_EQ(mask, k.mask) << k.dos;
  }
}

TEST(DosMaskTest, MatchesLikeDos) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.DBF", "LOGHEAD.DBF", true},
      {"*.dbf", "loghead.DBF", true},
      {"*.DBF", "LOGHEAD.NTX", false},
      {"LOG??.NTX", "LOGH1.NTX", true},
      {"LOG??.NTX", "LOGH.NTX", false},
      {"*.*", "README", true},
      {"*.*", "A.B.C", true},
      {"KOVALOG.*", "KOVALOG", true},
      {"KOVALOG.*", "KOVALOG.CFG", true},
      {"KOVALOG.*", "KOVALOGX", false},
      {"*", "ANY.THING", true},
      {"A*B*C", "AXXBYYC", true},
      {"A*B*C", "AXXBYY", false},
      {"", "", true},
      {"?", "", false},
      {"*X*X*X*X*X*Y", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", false},
  };
  for (const Case& k : cases) EXPECT_EQ(dos_mask_match(k.mask, k.name), k.match) << k.mask << " ~ " << k.name;
  // The byte 81 hex lies outside ASCII and must come back unchanged.
  EXPECT_EQ(dos_upper("kovalog.cfg\x81"), "KOVALOG.CFG\x81");
  EXPECT_TRUE(has_wildcards("A?.DBF"));
  EXPECT_FALSE(has_wildcards("A.DBF"));
}

}  // namespace
}  // namespace kova::files
