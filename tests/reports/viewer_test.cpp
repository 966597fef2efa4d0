// VIEWFILE and VIEWRPT: the viewer's keys, searches and failure paths, its work files,
// and the file list with viewing and Alt-P printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "reports/report_entries.h"
#include "reports/view_work_files.h"
#include "reports/viewfile.h"
#include "reports_fixture.h"
#include "services/files/fault_io.h"
#include "services/files/posix_io.h"
#include "services/keys/key_codes.h"
#include "services/value/date.h"

namespace kova::test {
namespace {

// These codes lie above 255, so they cannot be confused with a typed character.
constexpr int kAltF = 289, kAltR = 275, kAltP = 281;

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The directory is read without its subdirectories and in no fixed order, so a caller that
// compares several names has to sort them first.
std::vector<std::string> dollar_files(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".$$$") out.push_back(e.path().filename().string());
  return out;
}

// Tests queue keys and checks, then call view, which plays them against the viewer. A check sees
// the screen as the keys queued before it left it, so moving a check past a key changes what it
// tests.
class Viewer : public ReportsTest {
 protected:
  // A test that needs its own disk layer hands it over here, and it reaches the session through
  // the base class.
  explicit Viewer(io::FileIO* io = nullptr) : ReportsTest(io) {}
  // A failed ASSERT leaves this helper but not the test that called it, and it compiles only
  // because the helper returns void.
  void write(const std::string& name, const std::string& text) { ASSERT_TRUE(s.rt().files.memowrit(name, text)); }
  // Runs the viewer on the file; the checks run at the waits in between the keys.
  bool view(const std::string& name) {
    // Starts as false, so a run that never gets a result from the viewer counts as a file not
    // loaded.
    bool loaded = false;
    EXPECT_FALSE(s.run([&] { loaded = reports::viewfile(s.rt(), name); })) << s.dump();
    return loaded;
  }
  // Keys, then a check of the top row's line number and of row 1.
  void expect_after(std::initializer_list<int> keys, int top, const std::string& row1) {
    s.keys(keys);
    // The check runs later, inside view, when the arguments of this call are gone; top and row1
    // must therefore be captured by value. The number is right-aligned in six columns: 38 is
    // expected as four blanks and "38".
    s.at_wait([=, this] {
      EXPECT_EQ(s.text(0, 66, 6), std::string(6 - std::to_string(top).size(), ' ') + std::to_string(top)) << s.dump();
      EXPECT_EQ(s.row_text(1), row1) << s.dump();
    });
  }
};

TEST_F(Viewer, HeaderKeyLineAndPagingThroughTenLines) {
  write("TEN.TXT", numbered(10));
  s.at_wait([&] {
    EXPECT_EQ(s.text(0, 0, 44), " KOVA Report Viewer     Report: TEN.TXT     ") << s.dump();
    EXPECT_EQ(s.text(0, 60, 12), "Line:      1");
    EXPECT_EQ(s.row_text(24), "Esc (Exit)   F1 (Help)  Alt F (Search)   Alt R (Repeat Search)  (81)");
    EXPECT_EQ(attr(24, 24), colour_of("INVERSE"));
    EXPECT_EQ(s.row_text(1), "line 1");
    EXPECT_EQ(s.row_text(10), "line 10");
    EXPECT_EQ(s.row_text(11), "");
  });
  expect_after({key::kPgDn}, 10, "line 10");  // the last line alone on row 1
  expect_after({key::kEnd}, 1, "line 1");     // fewer than 22 lines: End shows them from the first
  expect_after({key::kDown}, 1, "line 1");    // nothing below to scroll up
  s.key(key::kEsc);
  EXPECT_TRUE(view("TEN.TXT"));
  EXPECT_TRUE(dollar_files(s.dir().path()).empty());
  EXPECT_FALSE(s.rt().db.used(1));
}

TEST_F(Viewer, F1CallsTheHelpBoundToItWithTheViewersPlace) {
  write("TEN.TXT", numbered(10));
  std::vector<std::string> calls;
  // The three arguments are joined into one text, so a single comparison covers them. The place
  // reported is VIEWRPT, although the test calls viewfile directly.
  s.rt().keys.set_key(key::kF1, [&](const std::string& proc, int line, const std::string& readvar) {
    calls.push_back(proc + " " + std::to_string(line) + " " + readvar);
  });
  s.key(key::kF1);
  s.key(key::kEsc);
  EXPECT_TRUE(view("TEN.TXT"));
  EXPECT_EQ(calls, (std::vector<std::string>{"VIEWRPT 0 XXX"}));
}

TEST_F(Viewer, ScrollingPagingAndTheEndOfALongFile) {
  write("LONG.TXT", numbered(60));
  expect_after({key::kEnd}, 38, "line 38");
  s.at_wait([&] { EXPECT_EQ(s.row_text(23), "line 60") << s.dump(); });
  expect_after({key::kDown}, 38, "line 38");  // the last line is on row 23 already
  expect_after({key::kUp}, 37, "line 37");
  s.at_wait([&] { EXPECT_EQ(s.row_text(23), "line 59") << s.dump(); });
  expect_after({key::kPgUp}, 15, "line 15");
  expect_after({key::kPgUp, key::kPgUp}, 1, "line 1");
  expect_after({key::kDown}, 2, "line 2");
  s.at_wait([&] { EXPECT_EQ(s.row_text(23), "line 24") << s.dump(); });
  expect_after({key::kPgDn, key::kPgDn, key::kPgDn}, 60, "line 60");
  expect_after({key::kHome}, 1, "line 1");
  s.key(key::kEsc);
  EXPECT_TRUE(view("LONG.TXT"));
}

// The edge case of End: 22 - 22 gives 0, which is no line, so the top has to be held at 1. The
// search afterwards shows that the viewer's place in the file is still good.
TEST_F(Viewer, EndOnAFileOfExactlyOnePageShowsItFromLineOneAndSearchStillFinds) {
  write("PAGE.TXT", numbered(22));
  expect_after({key::kEnd}, 1, "line 1");
  s.key(kAltF);
  s.keys("line 5");
  s.key(key::kEnter);
  s.at_wait([&] {
    EXPECT_EQ(s.row_text(1), "line 5") << s.dump();
    EXPECT_EQ(s.text(0, 66, 6), "     5");
  });
  s.key(key::kEsc);
  EXPECT_TRUE(view("PAGE.TXT"));
}

TEST_F(Viewer, SidewaysInStepsOfTwentyUpToColumn81AndNeverColumn160) {
  std::string wide;
  // The digit closing each group of ten counts up, so a view shifted by a wrong multiple of ten
  // shows different text.
  for (int i = 0; i < 30; ++i) wide += "abcdefghi" + std::to_string(i % 10);  // 300 characters
  write("WIDE.TXT", wide + "\r\ntab\there\r\nno line end");
  s.at_wait([&] {
    // The text takes 79 columns and the last column of the screen stays blank.
    EXPECT_EQ(s.text(1, 0, 80), wide.substr(0, 79) + " ") << s.dump();
    EXPECT_EQ(s.row_text(2), "tab     here");  // tabs stop every 8 columns
    EXPECT_EQ(s.row_text(3), "no line end");   // the last line, though it has no line end
  });
  // Four steps of 20 reach the furthest offset, 80, and the fifth must change nothing. The Left
  // that follows lands on 60, which it would not if the fifth step had been counted.
  s.keys({key::kRight, key::kRight, key::kRight, key::kRight, key::kRight});
  s.at_wait([&] { EXPECT_EQ(s.row_text(1), wide.substr(80, 79)) << s.dump(); });  // columns 81 to 159
  s.keys({key::kLeft});
  s.at_wait([&] { EXPECT_EQ(s.row_text(1), wide.substr(60, 79)) << s.dump(); });
  s.key(key::kEsc);
  EXPECT_TRUE(view("WIDE.TXT"));
}

TEST_F(Viewer, SearchIsCaseSensitiveFromTheTopLineAndRepeatGoesOn) {
  std::string text = numbered(40);
  text += "Needle here\r\nneedle two\r\n";
  text = "needle one\r\n" + text;
  write("FIND.TXT", text);
  s.key(kAltF);
  s.at_wait([&] {
    EXPECT_EQ(s.text(14, 10, 21), "Enter Search String: ") << s.dump();
    EXPECT_EQ(s.text(13, 1, 1), "\xC9");
  });
  s.keys("needle");
  s.key(key::kEnter);
  // The top line holds it: the view stays.
  s.at_wait([&] { EXPECT_EQ(s.row_text(1), "needle one") << s.dump(); });
  // A new search looks at the top line too, but a repeat has to start below it, or it would find
  // "needle one" again and never move on.
  expect_after({kAltR}, 43, "needle two");  // "Needle here" differs in case
  s.key(kAltR);
  s.at_wait([&] { EXPECT_EQ(s.text(14, 10, 26), "needle could not be found!") << s.dump(); });
  s.key(' ');  // ends the five-second wait
  s.at_wait([&] {
    EXPECT_EQ(s.row_text(1), "needle two") << s.dump();
    EXPECT_EQ(s.text(13, 1, 1), " ");  // the box is gone
  });
  s.key(kAltF);
  // Empties the entry, which still offers "needle" from the search before.
  s.key(key::kCtrlY);
  s.keys("nowhere");
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.text(14, 10, 27), "nowhere could not be found!") << s.dump(); });
  s.key(' ');
  s.at_wait([&] { EXPECT_EQ(s.row_text(1), "needle two") << s.dump(); });  // back where it was
  s.key(key::kEsc);
  EXPECT_TRUE(view("FIND.TXT"));
}

TEST_F(Viewer, ANewSearchTextReplacesTheLastOneAndEnterAloneSearchesItAgain) {
  write("LONG.TXT", numbered(60));
  s.key(kAltF);
  s.keys("line 40");
  s.key(key::kEnter);
  s.key(key::kHome);
  s.key(kAltF);
  s.at_wait([&] { EXPECT_EQ(s.text(14, 32, 15), "line 40        ") << s.dump(); });
  s.keys("e 7");  // typed over "line 40" this would look for "e 7e 40"
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.row_text(1), "line 7") << s.dump(); });
  s.key(kAltF);
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.row_text(1), "line 7") << s.dump(); });  // the top line holds it
  s.key(key::kEsc);
  EXPECT_TRUE(view("LONG.TXT"));
}

TEST_F(Viewer, RepeatBeforeAnySearchDoesNothingAndEscLeavesTheSearchBox) {
  write("LONG.TXT", numbered(60));
  expect_after({kAltR}, 1, "line 1");  // no search text yet: no box, no move
  // The search box would be drawn from row 13 on, so the text still showing there proves that no
  // box was left or opened.
  s.at_wait([&] { EXPECT_EQ(s.row_text(13), "line 13") << s.dump(); });
  s.key(kAltF);
  s.keys("line 30");
  s.key(key::kEsc);
  s.at_wait([&] {
    EXPECT_EQ(s.row_text(1), "line 1") << s.dump();  // not searched
    EXPECT_EQ(s.row_text(13), "line 13");
  });
  s.key(key::kEsc);
  EXPECT_TRUE(view("LONG.TXT"));
}

// No keys are queued, so the viewer has to give its message and return by itself. An empty file, a
// missing one and a directory must look the same to the user, and a failed load must leave no work
// files behind.
TEST_F(Viewer, FilesThatCannotBeLoadedAreToldOnRow24) {
  write("EMPTY.TXT", "");
  std::filesystem::create_directory(s.dir().file("FOLDER.TXT"));
  for (const char* name : {"EMPTY.TXT", "MISSING.TXT", "FOLDER.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(view(name));
    EXPECT_EQ(s.screen_text(24, 11, 33), "Having Problem Loading This File!");
    EXPECT_EQ(attr(24, 11), colour_of("WBLINK"));
    ASSERT_FALSE(s.tones().recent().empty());
    EXPECT_EQ(s.tones().recent().back().frequency, 2323);
  }
  EXPECT_TRUE(dollar_files(s.dir().path()).empty());
}

TEST_F(Viewer, AReportOfTenMillionBytesOrMoreShowsItsSizeOnTheKeyLine) {
  // Each line is 10,238 + 2 = 10,240 bytes, so a thousand of them make the 10,240,000 on the key
  // line. The size shown is that of the file, not of the shortened lines.
  const std::string line = std::string(10238, 'x') + "\r\n";  // a thousand lines, cut to 160 when loaded
  std::string text;
  for (int i = 0; i < 1000; ++i) text += line;
  write("BIG.TXT", text);
  s.at_wait([&] {
    EXPECT_EQ(s.row_text(24), "Esc (Exit)   F1 (Help)  Alt F (Search)   Alt R (Repeat Search)  (10,240,000)")
        << s.dump();
  });
  s.key(key::kEsc);
  EXPECT_TRUE(view("BIG.TXT"));
}

TEST_F(Viewer, BinaryFilesAndVeryLongLinesLoadCut) {
  std::string binary;
  for (int i = 0; i < 256; ++i)
    if (i != 0x1A && i != '\n' && i != '\r') binary += static_cast<char>(i);
  write("BIN.DAT", binary + "\n" + std::string(10000, 'x') + "\nend");
  s.at_wait([&] {
    EXPECT_EQ(s.text(0, 60, 12), "Line:      1") << s.dump();
    EXPECT_EQ(s.text(2, 0, 79), std::string(79, 'x'));
    EXPECT_EQ(s.row_text(3), "end");
  });
  s.keys({key::kRight, key::kRight, key::kRight, key::kRight});
  // Seventy-nine characters at offset 80 show that the long line was not cut before column 159.
  s.at_wait([&] { EXPECT_EQ(s.row_text(2), std::string(79, 'x')) << s.dump(); });  // 81 to 159 of 160 kept
  s.key(key::kEsc);
  EXPECT_TRUE(view("BIN.DAT"));
}

TEST_F(Viewer, AFileOverTheSizeFileszGivesForNoFileStillLoads) {
  // FILESZ answers 9,999,999 for a missing file; a report may be larger than that.
  std::string big;
  // Lines of 100 bytes make the loop stop at exactly 10,000,000, the first multiple above
  // 9,999,999. The closing "last" on row 23 shows that the load went on to the end.
  const std::string line = std::string(98, 'r') + "\r\n";
  while (big.size() <= 9999999) big += line;
  write("BIG.TXT", big + "last\r\n");
  s.key(key::kEnd);
  s.at_wait([&] { EXPECT_EQ(s.row_text(23), "last") << s.dump(); });
  s.key(key::kEsc);
  EXPECT_TRUE(view("BIG.TXT"));
}

// Another program goes on writing GROW.TXT while the viewer loads it: the first
// read of each opening finds `growth` added after the file was measured.
class GrowingDisk {
 protected:
  // Opening GROW.TXT arms the trap, and the first read on that handle springs it: the growth is
  // appended, then the read goes on as usual. An empty grow_path means the trap is not armed.
  class GrowOnFirstRead : public io::FaultIO {
   public:
    using io::FaultIO::FaultIO;
    // The real open comes first, since the handle it gives is what read_at compares with. Each
    // later opening arms the trap again, so one seam serves all the cases of a test.
    io::Status open(const std::string& path, unsigned flags, io::Handle& out) override {
      io::Status st = io::FaultIO::open(path, flags, out);
      if (st.ok() && path.ends_with("GROW.TXT")) {
        grow_path = path;
        grow_handle = out;
      }
      return st;
    }
    io::Status read_at(io::Handle h, void* buf, size_t n, uint64_t off, size_t& got) override {
      if (h == grow_handle && !grow_path.empty()) {
        // Written past this layer, as another program would do it. The temporary stream closes at
        // the end of the statement, so the bytes are in the file before the read below.
        std::ofstream(grow_path, std::ios::binary | std::ios::app) << growth;
        // Without this, each further read would append the growth again and the file would never
        // stop growing under its reader.
        grow_path.clear();
      }
      return io::FaultIO::read_at(h, buf, n, off, got);
    }
    std::string growth;
    std::string grow_path;
    io::Handle grow_handle = io::kNoHandle;
  };

  // Must stay ahead of seam, which is built from *disk: members are initialised in the order they
  // are declared.
  std::unique_ptr<io::FileIO> disk = io::make_posix_io();
  GrowOnFirstRead seam{*disk};
};

// GrowingDisk must be the first base. Bases are built in this order and destroyed in reverse, so
// seam exists before the session receives its address and outlives it.
class ViewerOnAGrowingFile : protected GrowingDisk, public Viewer {
 protected:
  ViewerOnAGrowingFile() : Viewer(&seam) {}
};

TEST_F(ViewerOnAGrowingFile, LoadsTheFileAsItWasMeasuredAndNothingWrittenSince) {
  struct Case {
    const char* measured;
    const char* growth;
    std::vector<std::string> rows;  // rows 1 to 4
  };
  const Case cases[] = {
      {"line 1\r\nline 2\r\nline 3\r\n", "line 4\r\nline 5 is ha", {"line 1", "line 2", "line 3", ""}},
      // Measured in the middle of a line: that line as far as it was there.
      {"line 1\r\nline 2 is ha", "lf done\r\nline 3\r\n", {"line 1", "line 2 is ha", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measured);
    write("GROW.TXT", c.measured);
    seam.growth = c.growth;
    // The size before the growth: 24 bytes in the first case, 8 + 12 = 20 in the second.
    const std::string size = std::to_string(std::string_view(c.measured).size());
    s.at_wait([&] {
      EXPECT_EQ(s.row_text(24), "Esc (Exit)   F1 (Help)  Alt F (Search)   Alt R (Repeat Search)  (" + size + ")")
          << s.dump();
      for (int row = 1; row <= 4; ++row) EXPECT_EQ(s.row_text(row), c.rows[static_cast<size_t>(row - 1)]) << s.dump();
    });
    s.key(key::kEnd);
    s.at_wait([&] { EXPECT_EQ(s.text(0, 60, 12), "Line:      1") << s.dump(); });
    s.key(key::kEsc);
    EXPECT_TRUE(view("GROW.TXT"));
    // Without this check the test would also pass if the file had never grown.
    EXPECT_EQ(file("GROW.TXT"), std::string(c.measured) + c.growth);  // the writer's bytes all arrived
  }
}

TEST_F(Viewer, WorkFilesAreOwnedByOneViewerAndOthersAreLeftAlone) {
  // Another viewer's files, and the old time-of-day names.
  write("VDB11405.$$$", "other");
  write("VF11405.$$$", "other");
  reports::ViewWorkFiles first, second;
  ASSERT_TRUE(reports::claim_view_work_files(s.rt(), first));
  // The second claim is made while the first is still held, so the id has to differ even when time
  // and station do not.
  ASSERT_TRUE(reports::claim_view_work_files(s.rt(), second));  // the same moment, the same station
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(first.structure, "VDB1" + first.id + ".$$$");
  EXPECT_EQ(first.lines, "VDB2" + first.id + ".$$$");
  reports::release_view_work_files(s.rt(), first);
  release_view_work_files(s.rt(), second);
  std::vector<std::string> left = dollar_files(s.dir().path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"VDB11405.$$$", "VF11405.$$$"}));
}

TEST_F(Viewer, InADirectoryWhereNothingCanBeCreatedTheViewerGivesUpAtOnce) {
  write("TEN.TXT", numbered(10));
  std::filesystem::permissions(s.dir().path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // Root can write here whatever the permissions say, so a trial write decides whether the test
  // means anything.
  const bool writable = s.rt().files.memowrit("PROBE.TMP", "x");
  if (!writable) {
    // These checks must not be fatal: an early return would leave the directory read-only.
    EXPECT_FALSE(view("TEN.TXT"));
    EXPECT_EQ(s.screen_text(24, 11, 23), "While I Load This File!");
  }
  std::filesystem::permissions(s.dir().path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  if (writable) GTEST_SKIP() << "running as a user who can write a read-only directory";
}

// The same fixture under its own suite name, for the tests that enter through viewrpt and its
// prompt.
class ViewReports : public Viewer {};

TEST_F(ViewReports, APromptNameOpensTheViewerEvenWithoutAnExtension) {
  write("README", "plain text\r\n");
  s.at_wait([&] {
    EXPECT_EQ(s.text(8, 3, 20), "Use this option to v") << s.dump();
    EXPECT_EQ(s.text(13, 3, 42), "Enter Report File Name to View On Screen: ");
    EXPECT_EQ(attr(2, 1), colour_of("MAGENTA"));
    EXPECT_EQ(s.text(2, 1, 1), "\xDB");
  });
  s.keys("README");
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.row_text(1), "plain text") << s.dump(); });
  s.key(key::kEsc);
  // The keys are queued but not yet played, so this is still the screen from before the call.
  const std::string before = s.rt().screen.save();
  EXPECT_FALSE(s.run([&] { reports::viewrpt(s.rt()); }));
  EXPECT_EQ(s.rt().screen.save(), before);
}

TEST_F(ViewReports, AFileThatCannotBeLoadedIsToldUntilAKeyBeforeTheScreenComesBack) {
  write("EMPTY.TXT", "");
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed at the prompt" : "picked from the list");
    if (typed) s.keys("EMPTY.TXT");
    s.key(key::kEnter);
    // The list holds one file, so a second Enter picks it. That way leads back to the list after
    // the message, hence the extra Esc further down.
    if (!typed) s.key(key::kEnter);
    bool told = false;
    s.at_wait([&] {
      // Kept outside the check and tested again after the run, so a check that was never reached
      // fails the test as well.
      told = s.text(24, 11, 33) == "Having Problem Loading This File!";
      EXPECT_TRUE(told) << s.dump();
    });
    s.key(' ');
    if (!typed) s.key(key::kEsc);
    const std::string before = s.rt().screen.save();
    EXPECT_FALSE(s.run([&] { reports::viewrpt(s.rt()); }));
    EXPECT_TRUE(told);
    EXPECT_EQ(s.rt().screen.save(), before);
  }
}

TEST_F(ViewReports, TheListShowsTheTxtFilesAndViewsOrPrintsOne) {
  write("A.TXT", "first report\r\n");
  write("BB.TXT", numbered(3));
  s.key(key::kEnter);  // an empty prompt lists the files
  s.at_wait([&] {
    EXPECT_EQ(s.text(8, 11, 39), "  File Name          Size    Date Used ") << s.dump();
    EXPECT_EQ(s.text(9, 10, 41), "\xC7" + std::string(14, '\xC4') + "\xC2" + std::string(12, '\xC4') + "\xC2" +
                                     std::string(11, '\xC4') + "\xB6");
    // The sizes are 12 + 2 = 14 bytes here and 3 * 8 = 24 below. The date is read from the file
    // itself, so the expected text holds on whatever day the test runs.
    EXPECT_EQ(s.text(10, 11, 37),
              "A.TXT         \xB3         14 \xB3 " + date::dtoc(s.rt().files.first_match("A.TXT")->date));
    EXPECT_EQ(s.text(11, 11, 29), "BB.TXT        \xB3         24 \xB3 ");
    EXPECT_EQ(s.text(12, 10, 1), "\xC8");  // the bottom line, at the number of files + 10
  });
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.row_text(1), "first report") << s.dump(); });
  // Esc closes the viewer and returns to the list, where Down moves to BB.TXT for printing; the
  // last Esc leaves the list.
  s.key(key::kEsc);
  s.key(key::kDown);
  s.key(kAltP);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { reports::viewrpt(s.rt()); }));
  // Takes the output off the port before its spool file is read.
  s.rt().out.set_printer("");
  EXPECT_EQ(file("LPT1.PRN"), numbered(3));
}

TEST_F(ViewReports, NoTxtFilesIsToldAndTheScreenComesBack) {
  s.key(key::kEnter);
  s.at_wait(
      [&] { EXPECT_EQ(s.row_text(24), "No .TXT files to edit!    Go print a report to disk first!") << s.dump(); });
  s.key(' ');
  const std::string before = s.rt().screen.save();
  EXPECT_FALSE(s.run([&] { reports::viewrpt(s.rt()); }));
  EXPECT_EQ(s.rt().screen.save(), before);
  ASSERT_FALSE(s.tones().recent().empty());
  EXPECT_EQ(s.tones().recent().back().frequency, 2422);
}

}  // namespace
}  // namespace kova::test
