// Damaged files met at open and in use: every byte of a table header flipped in turn,
// a memo header and memo numbers that lie. Each gives an open error or opens and
// reads within its buffers (the sanitizer build shows a read outside one), and a
// change made afterwards keeps to the file.
#include <filesystem>

#include "fault_fixture.h"
#include "services/table/table_fixture.h"

namespace kova::faults {
namespace {

using table::OpenMode;
using table::Table;

// Reads every field of every record, the phantom too, and runs the check.
void read_everything(Table& t) {
  const uint32_t n = t.record_count();
  for (uint32_t r = 1; r <= n + 1; ++r) {
    t.go(r);
    for (int f = 0; f < t.field_count(); ++f) (void)t.get(f);
    (void)t.deleted();
  }
  (void)t.check();
}

class Damaged : public ::testing::Test {
 protected:
  void SetUp() override {
    files.restore();
    good = test::TempDir::read(files.path("LOG.DBF"));
    header_length = static_cast<unsigned char>(good[8]) | static_cast<unsigned char>(good[9]) << 8;
  }
  // Opens the table alone; the open error it raised, or "" when it opened.
  std::string open_and_use(bool change) {
    std::unique_ptr<Table> t;
    table::OpenOptions o;
    o.mode = OpenMode::Exclusive;
    try {
      if (Table::open(*files.io, files.clock, files.path("LOG.DBF"), o, t) != table::OpenStatus::Ok) return "in use";
      read_everything(*t);
      if (change && t->field_count() > 0 && t->append_blank()) {
        for (int f = 0; f < t->field_count(); ++f) {
          const char type = t->fields()[static_cast<size_t>(f)].type;
          if (type == 'M') t->put(f, Value::memo("after the damage"));
          if (type == 'C') t->put(f, Value::chr("X"));
        }
        read_everything(*t);
      }
    } catch (const RuntimeError& e) {
      return e.what();
    }
    return "";
  }

  LogFiles files;
  std::string good;
  unsigned header_length = 0;
};

TEST_F(Damaged, EveryHeaderByteFlippedOpensOrIsAnOpenError) {
  int refused = 0, opened = 0;
  for (unsigned at = 0; at < header_length; ++at) {
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(bytes[at] ^ mask);
      files.work.write("LOG.DBF", bytes);
      std::filesystem::copy_file(files.pristine.file("LOG.DBT"), files.path("LOG.DBT"),
                                 std::filesystem::copy_options::overwrite_existing);
      const std::string err = open_and_use(true);
      if (err.empty()) {
        ++opened;
        continue;
      }
      ++refused;
      // A table error, never anything else; an append that found no room in a
      // damaged file is a write error, anything at open an open error.
      EXPECT_TRUE(err.rfind("open error", 0) == 0 || err.find("error") != std::string::npos)
          << "byte " << at << " ^ " << int(mask) << ": " << err;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(opened, 0);
}

// A record count beyond the file, and one that a field count lying about the header
// length shifts: both read what the file has and append after it.
TEST_F(Damaged, CountsThatLieAreReadWithinTheFile) {
  std::string bytes = good;
  bytes.replace(4, 4, test::le32(1000000));
  files.work.write("LOG.DBF", bytes);
  EXPECT_EQ(open_and_use(true), "");
  // The appended record follows the five present, not the millionth.
  EXPECT_LT(std::filesystem::file_size(files.path("LOG.DBF")), good.size() + 100);

  // Header length one descriptor short of the fields: the terminator is not where
  // it should be.
  bytes = good;
  bytes.replace(8, 2, test::le16(header_length - 32));
  files.work.write("LOG.DBF", bytes);
  const std::string err = open_and_use(false);
  EXPECT_TRUE(err.empty() || err.rfind("open error", 0) == 0) << err;
}

// Memo numbers past the file or past any block number, and a memo header whose next
// free block lies far ahead: reads are empty, and a new text does not make a file of
// hundreds of gigabytes.
TEST_F(Damaged, MemoNumbersAndHeaderThatLie) {
  const size_t note = 1 + 10 + 5;  // NOTE after NAME C 10 and CODE N 5
  for (const char* number : {"4294967295", "4294967297", "9999999999", "        -1"}) {
    std::string bytes = good;
    bytes.replace(header_length + note, 10, number);
    files.work.write("LOG.DBF", bytes);
    EXPECT_EQ(open_and_use(false), "") << number;
    Station s(*files.io, files.clock);
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF")));
    s.ws.current().go_to(1);
    EXPECT_EQ(s.ws.current().table().get(2).text(), "") << number;
  }
  files.work.write("LOG.DBF", good);
  std::string memo = test::TempDir::read(files.pristine.file("LOG.DBT"));
  memo.replace(0, 4, test::le32(0x7FFFFFF0u));
  files.work.write("LOG.DBT", memo);
  const std::string err = open_and_use(true);
  EXPECT_LT(std::filesystem::file_size(files.path("LOG.DBT")), uint64_t{1} << 30) << err;
}

// A memo file cut short (by a full disk in a copy, a crash as it was made) loses the
// texts past its end, and a header that lags behind the records, or is gone, does
// not say where they were. New texts, appended ones and replaced ones alike, go to
// blocks that no record names: else a record whose text was lost would show another
// record's text, and an edit of it in place would overwrite that text.
TEST_F(Damaged, NewTextsInAMemoFileCutShortTakeBlocksNoRecordNames) {
  const std::string memo = test::TempDir::read(files.pristine.file("LOG.DBT"));
  const std::string zeroed = test::le32(0) + memo.substr(4);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"two bytes", memo.substr(0, 2)},
      {"header zeroed, cut after block 2", zeroed.substr(0, 3 * table::kMemoBlock)},
      {"header lagging, cut after block 3", test::le32(2) + memo.substr(4, 4 * table::kMemoBlock - 4)},
      {"header whole, cut after block 2", memo.substr(0, 3 * table::kMemoBlock)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.restore();
    files.work.write("LOG.DBT", c.bytes);
    for (bool shared : {false, true}) {
      Station s(*files.io, files.clock);
      ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(!shared)));
      table::Area& a = s.ws.current();
      ASSERT_TRUE(a.append_blank());
      a.replace({{"NAME", Value::chr("NEW")}, {"NOTE", Value::memo("appended after the damage")}});
      a.go_to(1);
      if (shared) ASSERT_TRUE(a.lock());
      a.replace("NOTE", Value::memo(std::string(700, 'r')));  // longer: its blocks do not hold it
      a.unlock();
    }
    Station s(*files.io, files.clock);
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(true)));
    table::Table& t = s.ws.current().table();
    ASSERT_EQ(t.record_count(), 7u);
    for (uint32_t r = 2; r <= 5; ++r) {
      t.go(r);
      const std::string text = t.get(2).text();
      EXPECT_TRUE(text.empty() || text == "text of record " + std::to_string(r)) << "record " << r << ": " << text;
    }
    t.go(1);
    EXPECT_EQ(t.get(2).text(), std::string(700, 'r'));
    for (uint32_t r : {6u, 7u}) {
      t.go(r);
      EXPECT_EQ(t.get(2).text(), "appended after the damage") << "record " << r;
    }
    EXPECT_EQ(t.check(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kova::faults
