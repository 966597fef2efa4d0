// Real faults of the file system, not injected ones: a table on a small tmpfs
// appended to until no space is left, settings too large for the space left, and a
// mount made read-only. Mounting needs root; elsewhere the tests say so and skip.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fault_fixture.h"
#include "services/vars/savefile.h"

namespace kova::faults {
namespace {

class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    mnt = dir.file("mnt");
    std::filesystem::create_directory(mnt);
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "): needs root";
    mounted = true;
  }
  void TearDown() override {
    if (mounted) ::umount2(mnt.c_str(), MNT_DETACH);
  }
  std::string path(const std::string& name) const { return mnt + "/" + name; }

  // LOG.DBF with LNAME.NTX on NAME, empty.
  void make_log() {
    table::Table::create(*io, clock, path("LOG.DBF"),
                         {{"NAME", 'C', 10, 0}, {"CODE", 'N', 5, 0}, {"NOTE", 'M', 10, 0}});
    Station s(*io, clock);
    ASSERT_TRUE(s.ws.use(path("LOG.DBF"), table::UseOptions{{}, "", true}));
    s.ws.current().index_on("NAME", path("LNAME.NTX"), false);
  }
  static std::string name_of(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%04d", i);
    return name;
  }
  static std::string note_of(int i) { return std::string(300, static_cast<char>('a' + i % 26)); }
  // Appends records D0001... with their texts until a change fails, at most `most`;
  // the number appended.
  int append_until_full(table::Area& a, int from, std::string& error, int& os_error, int most = 5000) {
    int i = from;
    try {
      for (; i < from + most; ++i) {
        if (!a.append_blank()) {
          error = "append refused";
          return i - from;
        }
        a.replace({{"NAME", Value::chr(name_of(i))}, {"CODE", Value::num(i)}, {"NOTE", Value::memo(note_of(i))}});
        a.unlock();
      }
    } catch (const RuntimeError& e) {
      error = e.what();
      os_error = e.os_error();
    }
    return i - from;
  }

  test::TempDir dir;
  std::string mnt;
  bool mounted = false;
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  VirtualClock clock{LocalTime{2024, 3, 15, 10, 0, 0, 0}};
};

TEST_F(SmallDisk, FilledUntilNoSpaceIsLeft) {
  make_log();
  // Ballast to free afterwards.
  const std::string ballast(96 * 1024, 'b');
  {
    std::ofstream out(path("BALLAST"), std::ios::binary);
    ASSERT_TRUE(out.write(ballast.data(), static_cast<std::streamsize>(ballast.size())));
  }
  Station s(*io, clock);
  ASSERT_TRUE(s.ws.use(path("LOG.DBF"), table::UseOptions{{path("LNAME.NTX")}, "", false}));
  std::string error;
  int os_error = 0;
  const int appended = append_until_full(s.ws.current(), 1, error, os_error);
  ASSERT_LT(appended, 5000) << "the disk never filled";
  EXPECT_GT(appended, 50);
  EXPECT_EQ(os_error, ENOSPC) << error;
  EXPECT_FALSE(error.empty());
  s.ws.close_all();

  expect_count_agrees_with_size(path("LOG.DBF"), "after the disk filled");
  Station after(*io, clock);
  bool index_opened = true;
  try {
    ASSERT_TRUE(after.ws.use(path("LOG.DBF"), table::UseOptions{{path("LNAME.NTX")}, "", true}));
  } catch (const RuntimeError& e) {
    ADD_FAILURE() << "the full disk left an index that does not open: " << e.what();
    index_opened = false;
    after.ws.close_all();
    ASSERT_TRUE(after.ws.use(path("LOG.DBF"), table::UseOptions{{}, "", true}));
  }
  table::Table& t = after.ws.current().table();
  EXPECT_TRUE(only_an_uncounted_tail(t.check())) << ::testing::PrintToString(t.check());
  if (index_opened) {
    for (const std::string& f : table::check_index(after.ws, after.ws.selected(), path("LNAME.NTX")))
      EXPECT_EQ(f.rfind("LNAME.NTX: ", 0), 0u) << f;
  }
  // Every counted record but the one being written when the space ran out is whole.
  const uint32_t count = t.record_count();
  EXPECT_GE(count, static_cast<uint32_t>(appended));
  EXPECT_LE(count, static_cast<uint32_t>(appended) + 1);
  for (uint32_t r = 1; r + 1 <= count; ++r) {
    t.go(r);
    EXPECT_EQ(t.get(0).text(), name_of(static_cast<int>(r)) + "     ") << r;
    EXPECT_EQ(t.get(2).text(), note_of(static_cast<int>(r))) << r;
  }
  after.ws.close_all();

  // With room again the table takes appends, and REINDEX mends whatever the index missed.
  std::filesystem::remove(path("BALLAST"));
  ASSERT_TRUE(after.ws.use(path("LOG.DBF"), table::UseOptions{{}, "", true}));
  after.ws.current().index_on("NAME", path("LNAME.NTX"), false);
  error.clear();
  EXPECT_GT(append_until_full(after.ws.current(), 1000, error, os_error), 3) << error;
  after.ws.close_all();
  ASSERT_TRUE(after.ws.use(path("LOG.DBF"), table::UseOptions{{path("LNAME.NTX")}, "", true}));
  EXPECT_TRUE(only_an_uncounted_tail(after.ws.current().table().check()));
}

// Settings larger than the space left: the write runs short, then fails. The old file
// stays whole and no partial temporary is left behind.
TEST_F(SmallDisk, SettingsThatDoNotFitLeaveTheOldFile) {
  Vars vars;
  vars.set("D_A", Value::chr("old"));
  savefile::save(*io, path("KOVALOG.CFG"), vars, "D_*");
  const std::string old_bytes = test::TempDir::read(path("KOVALOG.CFG"));
  vars.set("D_BIG", Value::chr(std::string(400 * 1024, 'x')));
  try {
    savefile::save(*io, path("KOVALOG.CFG"), vars, "D_*");
    ADD_FAILURE() << "settings larger than the disk saved";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.os_error(), ENOSPC) << e.what();
  }
  EXPECT_EQ(test::TempDir::read(path("KOVALOG.CFG")), old_bytes);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(mnt)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"KOVALOG.CFG"});
}

// A full disk: saving the settings the file already holds writes nothing and so
// succeeds (every start saves them again, and the recovery after an error runs that
// start); a change still fails clearly and leaves the old file.
TEST_F(SmallDisk, UnchangedSettingsAreSavedOnAFullDisk) {
  Vars vars;
  vars.set("D_A", Value::chr("kept"));
  savefile::save(*io, path("KOVALOG.CFG"), vars, "D_*");
  const std::string old_bytes = test::TempDir::read(path("KOVALOG.CFG"));
  {
    std::ofstream filler(path("FILLER"), std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {}
  }
  EXPECT_NO_THROW(savefile::save(*io, path("KOVALOG.CFG"), vars, "D_*"));
  vars.set("D_B", Value::chr(std::string(8192, 'x')));
  try {
    savefile::save(*io, path("KOVALOG.CFG"), vars, "D_*");
    ADD_FAILURE() << "changed settings saved on a full disk";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.os_error(), ENOSPC) << e.what();
  }
  EXPECT_EQ(test::TempDir::read(path("KOVALOG.CFG")), old_bytes);
}

TEST_F(SmallDisk, ReadOnlyMountRefusesChangesAndWritesNothing) {
  make_log();
  {
    Station s(*io, clock);
    ASSERT_TRUE(s.ws.use(path("LOG.DBF"), table::UseOptions{{path("LNAME.NTX")}, "", true}));
    std::string error;
    int os_error = 0;
    ASSERT_EQ(append_until_full(s.ws.current(), 1, error, os_error, 3), 3) << error;
  }
  Vars vars;
  vars.set("D_A", Value::chr("old"));
  savefile::save(*io, path("KOVALOG.CFG"), vars, "D_*");
  std::vector<std::pair<std::string, std::string>> before;
  for (const auto& e : std::filesystem::directory_iterator(mnt))
    before.emplace_back(e.path().string(), test::TempDir::read(e.path().string()));
  ASSERT_EQ(::mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);

  // Opening to change is an open error that names the file and the host's reason.
  Station s(*io, clock);
  try {
    if (s.ws.use(path("LOG.DBF"), table::UseOptions{{path("LNAME.NTX")}, "", false})) {
      table::Area& a = s.ws.current();
      EXPECT_THROW(a.append_blank(), RuntimeError);
    }
    ADD_FAILURE() << "a table on a read-only mount opened for changes";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError) << e.what();
    EXPECT_EQ(e.os_error(), EROFS) << e.what();
    EXPECT_NE(e.subject().find("LOG.DBF"), std::string::npos) << e.subject();
  }
  // Reading it is still possible.
  std::unique_ptr<table::Table> t;
  table::OpenOptions ro;
  ro.read_only = true;
  ASSERT_EQ(table::Table::open(*io, clock, path("LOG.DBF"), ro, t), table::OpenStatus::Ok);
  t->go(1);
  EXPECT_EQ(t->get(0).text(), "D0001     ");
  try {
    t->append_blank();
    ADD_FAILURE() << "a table opened for reading took an append";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_NE(std::string(e.what()).find("open for reading only"), std::string::npos) << e.what();
  }
  t.reset();
  // Saving settings fails clearly and leaves the old file.
  vars.set("D_A", Value::chr("new"));
  try {
    savefile::save(*io, path("KOVALOG.CFG"), vars, "D_*");
    ADD_FAILURE() << "settings saved on a read-only mount";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.os_error(), EROFS) << e.what();
  }
  std::vector<std::pair<std::string, std::string>> after;
  for (const auto& e : std::filesystem::directory_iterator(mnt))
    after.emplace_back(e.path().string(), test::TempDir::read(e.path().string()));
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace kova::faults
