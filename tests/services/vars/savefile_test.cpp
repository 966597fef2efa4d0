// The variable save file: every type survives a round trip exactly, damage of any kind
// restores nothing, and a failed save leaves the old file.
#include "services/vars/savefile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "services/files/fault_io.h"
#include "services/files/posix_io.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "support/temp_dir.h"

namespace kova::savefile {
namespace {

uint64_t bits_of(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// Same type and value, numbers bit for bit with their width and decimals.
void expect_exact(const Value& got, const Value& want, const std::string& name) {
  ASSERT_EQ(got.type(), want.type()) << name;
  switch (want.type()) {
    case Type::Char: EXPECT_EQ(got.text(), want.text()) << name; break;
    case Type::Num:
      EXPECT_EQ(bits_of(got.number()), bits_of(want.number())) << name;
      EXPECT_EQ(got.width(), want.width()) << name;
      EXPECT_EQ(got.decimals(), want.decimals()) << name;
      break;
    case Type::Date: EXPECT_EQ(got.day(), want.day()) << name; break;
    case Type::Logic: EXPECT_EQ(got.truth(), want.truth()) << name; break;
    default: FAIL() << "unexpected type for " << name;
  }
}

std::vector<Entry> sample() {
  return {
      {"D_NAME", Value::chr("YOUR COMPANY, INC             ")},
      {"D_EMPTY", Value::chr("")},
      {"D_BYTES", Value::chr(std::string("\0\x1a\xff\r\n", 5))},
      {"D_TENTH", Value::num(0.1, 10, 1)},
      {"D_BIG", Value::num(1e15, 16, 0)},
      {"D_NEG", Value::num(-0.5, 5, 2)},
      {"D_NEGZERO", Value::num(-0.0, 10, 0)},
      {"D_INF", Value::num(INFINITY, 10, 0)},
      {"D_TODAY", Value::date(date::from_ymd(1993, 3, 15))},
      {"D_NODATE", Value::date(kEmptyDate)},
      {"D_COLOR", Value::logic(true)},
      {"D_CUSTMEMO", Value::logic(false)},
  };
}

// A forger's file: the body with a correct CRC-32 of it appended.
std::string seal(const std::string& body) {
  std::string sealed = body;
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : body) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  c ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<char>((c >> (8 * i)) & 0xFF));
  return sealed;
}

const std::string header = std::string("KOVAMEM\x1a\x01\x00\x00\x00", 12);

std::string count(uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; }

TEST(SaveFileCodecTest, RoundTripsEveryTypeExactly) {
  const auto entries = sample();
  const auto back = decode(encode(entries), "KOVALOG.CFG");
  ASSERT_EQ(back.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(back[i].first, entries[i].first);
    expect_exact(back[i].second, entries[i].second, entries[i].first);
  }
  EXPECT_TRUE(decode(encode({}), "X").empty());
}

TEST(SaveFileCodecTest, SkipsArraysAndNilAndKeepsMemosAsText) {
  const auto back = decode(encode({{"A", Value::array(3)}, {"B", Value{}}, {"M", Value::memo("memo")}}), "X");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].first, "M");
  expect_exact(back[0].second, Value::chr("memo"), "M");
}

// Every truncation and every single-byte change is detected.
TEST(SaveFileCodecTest, DetectsEveryTruncationAndEveryFlippedByte) {
  const std::string good = encode(sample());
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(decode(std::string_view(good).substr(0, n), "T"), RuntimeError) << "cut at " << n;
  for (size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x41);
    EXPECT_THROW(decode(bad, "T"), RuntimeError) << "flipped byte " << i;
  }
  EXPECT_THROW(decode(good + "x", "T"), RuntimeError);
  try {
    decode("junk", "C:\\KOVALOG.CFG");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_EQ(e.subject(), "C:\\KOVALOG.CFG");
  }
}

// Contents that pass the checksum yet lie about lengths or values are refused too.
TEST(SaveFileCodecTest, RefusesWellSealedLies) {
  // A good one first, so the forger's checksum is known to be right.
  ASSERT_EQ(decode(seal(header + count(1) +
                        std::string("\x01X"
                                    "L\x01",
                                    4)),
                   "T")
                .size(),
            1u);
  ASSERT_EQ(decode(seal(header + count(1) + std::string("\x01XN", 3) + std::string(8, '\0') +
                        std::string("\x0a\x00\x02\x00", 4)),
                   "T")
                .size(),
            1u);
  ASSERT_EQ(decode(seal(header + count(1) +
                        std::string("\x01X"
                                    "D\x01\x00\x00\x00",
                                    7)),
                   "T")
                .size(),
            1u);
  const std::string lies[] = {
      header + count(0xFFFFFFFFu),  // huge count
      header + count(2) +
          std::string("\x01X"
                      "L\x01",
                      4),  // one entry missing
      header + count(1) +
          std::string("\x01X"
                      "C\xff\xff\xff\x7f",
                      7),  // text longer than file
      header + count(1) +
          std::string("\x01X"
                      "L\x02",
                      4),  // logical neither 0 nor 1
      header + count(1) +
          std::string("\x01X"
                      "A\x00",
                      4),  // unknown type
      header + count(1) +
          std::string("\x00"
                      "L\x01",
                      3),  // empty name
      header + count(1) +
          std::string("\x02"
                      "1X"
                      "L\x01",
                      5),  // name starts with a digit
      header + count(1) +
          std::string("\x01X"
                      "D\xff\xff\xff\xff",
                      7),                                         // negative day
      std::string("KOVAMEM\x1a\x02\x00\x00\x00", 12) + count(0),  // unknown version
      header + count(1) +
          std::string("\x01X"
                      "N\x01\x02\x03",
                      6),  // number cut short
      header + count(1) +
          std::string("\x01X"
                      "C\x05\x00\x00\x00"
                      "ab",
                      9),  // text cut short
      header + count(0) +
          std::string("\x01X"
                      "L\x01",
                      4),  // an entry past the count
      header + count(1) + std::string("\x01XN", 3) + std::string(8, '\0') +
          std::string("\xff\xff\x00\x00", 4),  // negative width
      header + count(1) + std::string("\x01XN", 3) + std::string(8, '\0') +
          std::string("\x0a\x00\xff\xff", 4),                     // negative decimals
      std::string("KOVAMEX\x1a\x01\x00\x00\x00", 12) + count(0),  // not a save file
      std::string("KOVAMEM\x1a\x01\x00\x01\x00", 12) + count(0),  // reserved bytes set
  };
  for (size_t i = 0; i < std::size(lies); ++i) EXPECT_THROW(decode(seal(lies[i]), "T"), RuntimeError) << "lie " << i;
}

// Sizes a well-sealed file may not claim: one text past 16 MiB, more than 2^20 entries.
TEST(SaveFileCodecTest, RefusesTextsAndCountsPastTheCaps) {
  constexpr uint32_t kMaxText = 16u << 20;
  const std::string text_entry = std::string(
                                     "\x01X"
                                     "C",
                                     3) +
                                 count(kMaxText);
  ASSERT_EQ(decode(seal(header + count(1) + text_entry + std::string(kMaxText, 'x')), "T").size(), 1u);
  const std::string too_long = std::string(
                                   "\x01X"
                                   "C",
                                   3) +
                               count(kMaxText + 1) + std::string(kMaxText + 1, 'x');
  EXPECT_THROW(decode(seal(header + count(1) + too_long), "T"), RuntimeError);

  constexpr uint32_t kMaxEntries = 1u << 20;
  std::string entries;
  for (uint32_t i = 0; i < kMaxEntries + 1; ++i)
    entries += std::string(
        "\x01X"
        "L\x01",
        4);
  EXPECT_THROW(decode(seal(header + count(kMaxEntries + 1) + entries), "T"), RuntimeError);
}

// The process's address space in bytes, 0 when it cannot be read.
uint64_t address_space() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// A count the bytes cannot hold is refused before any room is made for it: a 24-byte
// file claiming 2^20 entries must not cost a hundred megabytes. The decoding runs in
// a child whose address space has little room left.
TEST(SaveFileCodecTest, ALyingCountCostsNoMemory) {
  const std::string lie = seal(header + count(1u << 20) +
                               std::string("\x01X"
                                           "L\x01",
                                           4));
  const uint64_t room = (uint64_t{1} << 20) * sizeof(Entry) / 4;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uint64_t now = address_space();
    if (now == 0) _exit(3);
    rlimit limit{now + room, now + room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    try {
      decode(lie, "T");
    } catch (const RuntimeError&) {
      _exit(0);
    } catch (...) {}
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot limit the address space here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the lying count made room for its entries";
}

class SaveFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::unique_ptr<io::FileIO> real = io::make_posix_io();
  io::FaultIO fs{*real};
  std::string path = dir.file("KOVALOG.CFG");

  std::vector<std::string> files_in_dir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    return names;
  }
};

TEST_F(SaveFileTest, SavesTheMaskAndRestoresEveryValue) {
  Vars vars;
  vars.declare_public("D_NAME");
  vars.set("D_NAME", Value::chr("ACME  "));
  vars.declare_public("D_PORT");
  vars.set("D_PORT", Value::num(0.1, 10, 1));
  vars.set("D_AINDEX", Value::logic(true));
  vars.set("D_START", Value::date(date::from_ymd(1994, 1, 2)));
  vars.set("D_LIST", Value::array(2));
  vars.set("THEUSER", Value::chr("KELDWIN"));
  save(fs, path, vars, "D_*");

  Vars other;
  other.declare_public("D_NAME");
  other.set("D_EXTRA", Value::chr("kept"));
  other.push_frame();
  restore(fs, path, other);
  expect_exact(*other.find("D_NAME"), Value::chr("ACME  "), "D_NAME");
  expect_exact(*other.find("D_PORT"), Value::num(0.1, 10, 1), "D_PORT");
  expect_exact(*other.find("D_AINDEX"), Value::logic(true), "D_AINDEX");
  expect_exact(*other.find("D_START"), Value::date(date::from_ymd(1994, 1, 2)), "D_START");
  EXPECT_FALSE(other.exists("D_LIST"));
  EXPECT_FALSE(other.exists("THEUSER"));
  expect_exact(*other.find("D_EXTRA"), Value::chr("kept"), "D_EXTRA");
  // A missing variable is made private to the restoring procedure; a public is assigned.
  other.pop_frame();
  EXPECT_FALSE(other.exists("D_AINDEX"));
  EXPECT_TRUE(other.exists("D_NAME"));
}

TEST_F(SaveFileTest, DamagedOrMissingFilesAssignNothing) {
  Vars vars;
  vars.set("D_A", Value::chr("saved"));
  vars.set("D_B", Value::num(7, 3, 0));
  save(fs, path, vars, "D_*");
  const std::string good = test::TempDir::read(path);

  Vars target;
  target.set("D_A", Value::chr("before"));
  for (std::string bad : {good.substr(0, good.size() - 1), good.substr(0, 20), std::string()}) {
    dir.write("KOVALOG.CFG", bad);
    EXPECT_THROW(restore(fs, path, target), RuntimeError);
    expect_exact(*target.find("D_A"), Value::chr("before"), "D_A");
    EXPECT_FALSE(target.exists("D_B"));
  }
  std::string flipped = good;
  flipped[good.size() - 6] ^= 1;  // inside the last value
  dir.write("KOVALOG.CFG", flipped);
  EXPECT_THROW(restore(fs, path, target), RuntimeError);
  EXPECT_FALSE(target.exists("D_B"));

  try {
    restore(fs, dir.file("NONE.CFG"), target);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_EQ(e.subject(), dir.file("NONE.CFG"));
    EXPECT_EQ(e.os_error(), ENOENT);
  }
}

// A file too large to be a save file is refused without being read into memory.
TEST_F(SaveFileTest, RefusesAFilePast256MiBUnread) {
  { std::ofstream out(path, std::ios::binary); }
  std::filesystem::resize_file(path, (256ull << 20) + 1);  // sparse: costs no disk
  Vars target;
  try {
    restore(fs, path, target);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_EQ(e.os_error(), EFBIG);
  }
}

TEST_F(SaveFileTest, AFailedSaveLeavesTheOldFile) {
  Vars vars;
  vars.set("D_A", Value::chr("old"));
  save(fs, path, vars, "D_*");
  const std::string old_bytes = test::TempDir::read(path);
  vars.set("D_A", Value::chr("new"));

  for (io::Op op : {io::kOpWrite, io::kOpSync, io::kOpRename}) {
    fs.count_only(op);
    fs.fail_at(1, op == io::kOpWrite ? ENOSPC : EIO);
    try {
      save(fs, path, vars, "D_*");
      ADD_FAILURE() << "save did not fail at " << io::op_name(op);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::OpenError);
      EXPECT_EQ(e.os_error(), op == io::kOpWrite ? ENOSPC : EIO);
    }
    EXPECT_EQ(test::TempDir::read(path), old_bytes) << io::op_name(op);
    EXPECT_EQ(files_in_dir(), std::vector<std::string>{"KOVALOG.CFG"}) << "no temporary left after " << io::op_name(op);
  }
  // A text beyond what the file keeps is refused before anything is written.
  fs.reset();
  vars.set("D_HUGE", Value::chr(std::string((16u << 20) + 1, 'x')));
  EXPECT_THROW(save(fs, path, vars, "D_*"), RuntimeError);
  EXPECT_EQ(test::TempDir::read(path), old_bytes);
  vars.release("D_HUGE");

  // A writer killed half-way through its write leaves the old file too.
  fs.count_only(io::kOpWrite);
  fs.crash_at(1, 10);
  EXPECT_THROW(save(fs, path, vars, "D_*"), io::SimulatedCrash);
  EXPECT_EQ(test::TempDir::read(path), old_bytes);

  fs.reset();
  Vars back;
  restore(fs, path, back);
  expect_exact(*back.find("D_A"), Value::chr("old"), "D_A");
}

}  // namespace
}  // namespace kova::savefile
