// FILE, ADIR, the DOS date of a file, ERASE, RENAME, MEMOREAD and MEMOWRIT on DOS names
// in a real temporary directory.
#include "services/files/dos_files.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "services/value/date.h"
#include "support/dos_dir_fixture.h"

namespace kova::files {
namespace {

// Sets a file's time stamp to a local date and time.
void set_local_mtime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value lets mktime work out whether summer time applies on that date, so the stamp
  // reads back as the same local hour.
  tm.tm_isdst = -1;
  // The two fields are the access time and the modification time.
  utimbuf times{std::mktime(&tm), std::mktime(&tm)};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// Each test starts with three files in the top directory and one in a subdirectory. Their host
// names mix upper and lower case, so the DOS names used below can only be found by a lookup that
// ignores case.
class DosFilesTest : public ::testing::Test, public test::DosDirFixture {
 protected:
  DosFilesTest() {
    std::filesystem::create_directories(dir.file("sub"));
    // The two DBF files differ in size and date, which lets a test tell which of them was matched.
    set_local_mtime(dir.write("loghead.dbf", std::string(1234, 'x')), 1993, 3, 15, 12, 34, 56);
    set_local_mtime(dir.write("LOGDET.DBF", "abc"), 1994, 1, 2, 8, 5, 0);
    dir.write("LOGHEAD.NTX", "");
    dir.write("sub/Inner.txt", "inner");
  }
  // Base classes are constructed before members, so fs and names already exist when files receives
  // them.
  DosFiles files{fs, names};
};

TEST_F(DosFilesTest, FileFindsNamesAndMasksButNotDirectories) {
  EXPECT_TRUE(files.file("LOGHEAD.DBF"));
  EXPECT_TRUE(files.file("loghead.dbf"));
  EXPECT_TRUE(files.file("\\SUB\\INNER.TXT"));
  EXPECT_TRUE(files.file("*.NTX"));
  EXPECT_TRUE(files.file("LOG?EAD.*"));
  EXPECT_TRUE(files.file("sub\\*.*"));
  // The name exists, but as a directory, and that does not count as a file.
  EXPECT_FALSE(files.file("SUB"));
  EXPECT_FALSE(files.file("MISSING.DBF"));
  EXPECT_FALSE(files.file("*.FRM"));
  EXPECT_FALSE(files.file("\\NODIR\\*.*"));
  EXPECT_FALSE(files.file("Q:\\LOGHEAD.DBF"));  // unmapped drive
}

TEST_F(DosFilesTest, AdirListsUpperCaseNamesSizesDatesAndTimes) {
  auto found = files.adir("*.DBF");
  ASSERT_EQ(found.size(), 2u);
  // The indexes rely on LOGDET.DBF being listed before LOGHEAD.DBF, although it was created later.
  EXPECT_EQ(found[0].name, "LOGDET.DBF");
  EXPECT_EQ(found[0].size, 3u);
  EXPECT_EQ(found[0].date, date::from_ymd(1994, 1, 2));
  EXPECT_EQ(found[0].time, "08:05:00");
  EXPECT_EQ(found[1].name, "LOGHEAD.DBF");
  EXPECT_EQ(found[1].size, 1234u);
  EXPECT_EQ(found[1].date, date::from_ymd(1993, 3, 15));
  EXPECT_EQ(found[1].time, "12:34:56");
  // Only the reported name is in upper case; the host path keeps the spelling on disk, which is
  // needed to open the file on a host that tells case apart.
  EXPECT_EQ(found[1].host_path, dir.file("loghead.dbf"));

  EXPECT_EQ(files.adir("*.*").size(), 3u);  // the directory is not listed
  EXPECT_EQ(files.adir("LOGHEAD.*").size(), 2u);
  EXPECT_TRUE(files.adir("*.FRM").empty());
  EXPECT_TRUE(files.adir("\\NODIR\\*.*").empty());
}

TEST_F(DosFilesTest, FileDateOfFirstMatchOrEmpty) {
  EXPECT_EQ(files.file_date("LOGHEAD.DBF"), date::from_ymd(1993, 3, 15));
  // A mask takes the date of its first match, here LOGDET.DBF from 1994.
  EXPECT_EQ(files.file_date("*.DBF"), date::from_ymd(1994, 1, 2));
  EXPECT_EQ(files.file_date("MISSING.NTX"), kEmptyDate);
  auto m = files.first_match("loghead.dbf");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name, "LOGHEAD.DBF");
  EXPECT_EQ(m->size, 1234u);
}

TEST_F(DosFilesTest, EraseAndRename) {
  // The three refusals stay distinct: no such file in an existing directory, no such directory,
  // and a name that is a directory.
  EXPECT_EQ(files.erase("MISSING.DBF").err, ENOENT);
  EXPECT_EQ(files.erase("\\NODIR\\X.DBF").err, ENOTDIR);
  EXPECT_EQ(files.erase("SUB").err, EISDIR);
  ASSERT_TRUE(files.erase("logdet.DBF").ok());
  EXPECT_FALSE(files.file("LOGDET.DBF"));

  // RENAME refuses an existing target, whatever its case, and keeps both files.
  EXPECT_EQ(files.rename("LOGHEAD.NTX", "LOGHEAD.dbf").err, EEXIST);
  // LOGHEAD.NTX is empty, so a size of 1234 shows that the target was not replaced by it.
  EXPECT_EQ(test::TempDir::read(dir.file("loghead.dbf")).size(), 1234u);
  EXPECT_EQ(files.rename("NONE.DBF", "OTHER.DBF").err, ENOENT);
  EXPECT_EQ(files.rename("LOGHEAD.NTX", "\\NODIR\\X.NTX").err, ENOTDIR);
  ASSERT_TRUE(files.rename("loghead.dbf", "sub\\old.dbf").ok());
  // The new name was typed in lower case and is created in upper case.
  EXPECT_EQ(test::TempDir::read(dir.file("sub/OLD.DBF")).size(), 1234u);
  EXPECT_FALSE(files.file("LOGHEAD.DBF"));
}

TEST_F(DosFilesTest, MemoreadAndMemowrit) {
  EXPECT_EQ(files.memoread("sub\\inner.TXT"), "inner");
  // A missing file and a directory both read as empty text, so the result alone does not tell them
  // from an empty file.
  EXPECT_EQ(files.memoread("MISSING.TXT"), "");
  EXPECT_EQ(files.memoread("SUB"), "");

  // The length is passed because the text holds a zero byte, where a plain literal would end: 8 +
  // 8 bytes for the lines, then 1 + 1 + 3.
  const std::string text("line 1\r\nline 2\r\n\x1a\0end", 21);
  ASSERT_TRUE(files.memowrit("notes.txt", text));
  EXPECT_EQ(test::TempDir::read(dir.file("NOTES.TXT")), text);
  // Another spelling must reach the same file, and the shorter text must leave no tail of the
  // longer one.
  ASSERT_TRUE(files.memowrit("Notes.Txt", "short"));
  EXPECT_EQ(test::TempDir::read(dir.file("NOTES.TXT")), "short");
  EXPECT_EQ(files.memoread("NOTES.TXT"), "short");
  EXPECT_FALSE(files.memowrit("\\NODIR\\X.TXT", "x"));
  EXPECT_FALSE(files.memowrit("Q:\\X.TXT", "x"));

  // The file is written to a temporary that is synced before it replaces the old one.
  fs.reset();
  ASSERT_TRUE(files.memowrit("NOTES.TXT", "new"));
  // Only the calls that change or sync the disk are kept. The data is synced before the rename, so
  // the name cannot come to stand for contents not yet stored, and the directory is synced last to
  // make the rename itself durable.
  std::vector<io::Op> ops;
  for (const auto& r : fs.log())
    if (r.op & (io::kOpWrite | io::kOpSync | io::kOpRename | io::kOpSyncDir)) ops.push_back(r.op);
  EXPECT_EQ(ops, (std::vector<io::Op>{io::kOpWrite, io::kOpSync, io::kOpRename, io::kOpSyncDir}));

  // A full disk leaves the old text and no temporary behind.
  fs.reset();
  fs.count_only(io::kOpWrite);
  // The very first write fails, before the rename could touch the old file.
  fs.fail_at(1, ENOSPC);
  EXPECT_FALSE(files.memowrit("NOTES.TXT", "lost"));
  EXPECT_EQ(files.memoread("NOTES.TXT"), "new");
  EXPECT_EQ(files.adir("NOTES.*").size(), 1u);
}

}  // namespace
}  // namespace kova::files
