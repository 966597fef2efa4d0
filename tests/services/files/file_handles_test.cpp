// The numbered file handles: reading, writing, seeking and the DOS codes of FERROR().
#include "services/files/file_handles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "services/files/dos_error.h"
#include "support/dos_dir_fixture.h"

namespace kova::files {
namespace {

// Tests files that are used by number, as a DOS program does: fopen() or fcreate() gives the
// number, and reads, writes and seeks share one position per handle. Each call also sets the code
// that ferror() returns, and a success clears it, so the code has to be read before the next call.
// The files are real ones in a temporary directory, reached by DOS names, and the fixture's fs can
// inject host errors.
class FileHandlesTest : public ::testing::Test, public test::DosDirFixture {
 protected:
  FileHandlesTest() {
    dir.write("help.txt", std::string("Hello\0World", 11));
    std::filesystem::create_directories(dir.file("SUB"));
  }
  FileHandles handles{fs, names};
};

TEST_F(FileHandlesTest, ReadsSeeksAndStopsStringsAtZero) {
  int h = handles.fopen("HELP.TXT");
  ASSERT_GE(h, FileHandles::kFirstHandle);
  EXPECT_EQ(handles.ferror(), 0);
  // All 11 bytes are read, but the returned text ends before the zero byte.
  EXPECT_EQ(handles.freadstr(h, 100), "Hello");
  EXPECT_EQ(handles.fseek(h, 0, 1), 11);  // every byte read moved the position
  // The last argument gives the base: 0 for the start, 1 for the current position, 2 for the end.
  // Here 11 - 5 = 6, the W.
  EXPECT_EQ(handles.fseek(h, -5, 2), 6);
  EXPECT_EQ(handles.fread(h, 3), "Wor");
  EXPECT_EQ(handles.fread(h, 100), "ld");
  // The end of the file is not an error: the text is empty and the code stays 0.
  EXPECT_EQ(handles.fread(h, 100), "");
  EXPECT_EQ(handles.ferror(), 0);
  EXPECT_EQ(handles.fseek(h, 2, 0), 2);
  // Leaves the position at 4, so the seek by -10 below would end at -6.
  EXPECT_EQ(handles.fread(h, 2), "ll");
  EXPECT_EQ(handles.fseek(h, -10, 1), 4);  // before the start: refused, kept
  EXPECT_EQ(handles.ferror(), kDosSeekError);
  EXPECT_EQ(handles.fread(h, 1), "o");
  EXPECT_TRUE(handles.fclose(h));
  EXPECT_EQ(handles.open_count(), 0u);
}

TEST_F(FileHandlesTest, WritesCreatesAndKeepsModes) {
  int h = handles.fcreate("new.txt");
  ASSERT_GE(h, 0);
  EXPECT_EQ(handles.fwrite(h, "abcdef"), 6u);
  EXPECT_EQ(handles.fseek(h, 2, 0), 2);
  // Writing in the middle replaces just these two bytes; the e and f after them stay.
  EXPECT_EQ(handles.fwrite(h, "XY"), 2u);
  EXPECT_EQ(handles.fseek(h, 0, 0), 0);
  EXPECT_EQ(handles.fread(h, 10), "abXYef");
  ASSERT_TRUE(handles.fclose(h));
  EXPECT_EQ(test::TempDir::read(dir.file("NEW.TXT")), "abXYef");

  // Mode 0 only reads, 1 only writes and 2 does both. The handle itself refuses the wrong use with
  // an access code.
  int ro = handles.fopen("NEW.TXT", 0);
  EXPECT_EQ(handles.fwrite(ro, "z"), 0u);
  EXPECT_EQ(handles.ferror(), kDosAccessDenied);
  int wo = handles.fopen("new.TXT", 1);
  EXPECT_EQ(handles.fread(wo, 1), "");
  EXPECT_EQ(handles.ferror(), kDosAccessDenied);
  // The refused read did not move the position, so Z replaces the first byte, and the next handle
  // reads it from there.
  EXPECT_EQ(handles.fwrite(wo, "Z"), 1u);
  int rw = handles.fopen("NEW.TXT", 2 + 64);  // a sharing mode bit is accepted
  EXPECT_EQ(handles.fread(rw, 1), "Z");
  EXPECT_NE(ro, wo);
  EXPECT_NE(wo, rw);
  // Numbers are reused once free.
  handles.fclose(ro);
  // The other two handles are still open, so the freed number is the one given out again.
  EXPECT_EQ(handles.fopen("NEW.TXT"), ro);
}

TEST_F(FileHandlesTest, FerrorGivesDosCodes) {
  struct Case {
    const char* what;
    // Each call is expected to return -1, so only ferror() tells the causes apart.
    std::function<int(FileHandles&)> call;
    int code;
  };
  const Case cases[] = {
      {"missing file", [](FileHandles& f) { return f.fopen("NONE.TXT"); }, kDosFileNotFound},
      {"missing path", [](FileHandles& f) { return f.fopen("\\NODIR\\X.TXT"); }, kDosPathNotFound},
      {"directory", [](FileHandles& f) { return f.fopen("SUB"); }, kDosAccessDenied},
      {"bad drive", [](FileHandles& f) { return f.fopen("Q:\\X.TXT"); }, kDosInvalidDrive},
      {"bad mode", [](FileHandles& f) { return f.fopen("HELP.TXT", 3); }, kDosInvalidAccess},
      {"create in missing dir", [](FileHandles& f) { return f.fcreate("\\NODIR\\X"); }, kDosPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(handles), -1) << c.what;
    EXPECT_EQ(handles.ferror(), c.code) << c.what;
  }
  EXPECT_EQ(handles.fread(99, 1), "");
  EXPECT_EQ(handles.ferror(), kDosInvalidHandle);
  EXPECT_FALSE(handles.fclose(-1));
  EXPECT_EQ(handles.ferror(), kDosInvalidHandle);
  // A failed seek returns 0, which is also a valid position, so a caller needs ferror() to know
  // the difference.
  EXPECT_EQ(handles.fseek(42, 0, 0), 0);
  EXPECT_EQ(handles.ferror(), kDosInvalidHandle);
  // A success clears the code again.
  int h = handles.fopen("HELP.TXT");
  EXPECT_EQ(handles.ferror(), 0);
  // 7 is none of the three bases, and the seek is refused.
  EXPECT_EQ(handles.fseek(h, 0, 7), 0);
  EXPECT_EQ(handles.ferror(), kDosInvalidFunction);
}

TEST_F(FileHandlesTest, TooManyOpenFilesAndHostFailures) {
  // The third argument limits how many files can be open at once. This is a separate object, so
  // the full table does not affect handles below.
  FileHandles few{fs, names, 2};
  EXPECT_GE(few.fopen("HELP.TXT"), 0);
  EXPECT_GE(few.fopen("HELP.TXT"), 0);
  EXPECT_EQ(few.fopen("HELP.TXT"), -1);
  EXPECT_EQ(few.ferror(), kDosTooManyOpenFiles);

  int h = handles.fcreate("FULL.TXT");
  fs.count_only(io::kOpWrite);
  // Only the first write fails, so the same data can be written again below, from the unmoved
  // position 0.
  fs.fail_at(1, ENOSPC);
  EXPECT_EQ(handles.fwrite(h, "data"), 0u);
  EXPECT_EQ(handles.ferror(), kDosDiskFull);
  EXPECT_EQ(handles.fseek(h, 0, 1), 0);  // a failed write does not move the position
  EXPECT_EQ(handles.fwrite(h, "data"), 4u);
}

TEST(DosErrorTest, MapsHostErrors) {
  // The codes are written as plain numbers, so this table holds the values themselves even if a
  // named constant is changed. No error maps to 0.
  const std::pair<int, int> cases[] = {
      {0, 0},       {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {EACCES, 5}, {EBADF, 6}, {ENODEV, 15}, {EROFS, 19},
      {EAGAIN, 33}, {ENOLCK, 36}, {ENOSPC, 39}, {EEXIST, 80}, {EXDEV, 17}, {EIO, 29},  {EPROTO, 31},
  };
  for (auto [err, code] : cases) EXPECT_EQ(dos_error_code(err), code) << err;
}

}  // namespace
}  // namespace kova::files
