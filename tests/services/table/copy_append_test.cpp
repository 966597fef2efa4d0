// APPEND FROM tables and text files: round trips through SDF and DELIMITED, fields
// matched by name between different structures, deleted marks and memo texts carried,
// all-or-nothing on bad values, the file lock of a shared table and index upkeep.
#include "services/table/copy_append.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "copy_fixture.h"
#include "services/table/copy.h"

namespace kova::table::test {
namespace {

class AppendFrom : public CopyTest {
 protected:
  void SetUp() override { make_logdet(); }
  // An empty table of LOGDET's structure, open in area 1.
  void use_empty_copy(const std::string& name, bool exclusive = false) {
    ws.close_all();
    ws.select(2);
    ASSERT_TRUE(ws.use(path("LOGDET")));
    copy_structure(ws, path(name));
    ws.close_current();
    ws.select(1);
    ASSERT_TRUE(ws.use(path(name), {{}, {}, exclusive}));
  }
  uint64_t size_of(const std::string& name) {
    io::FileInfo info;
    io->stat(path(name), info);
    return info.size;
  }
};

TEST_F(AppendFrom, TextRoundTripsGiveTheSameRecords) {
  ASSERT_TRUE(ws.use(path("LOGDET")));
  std::vector<std::string> original = records("LOGDET.DBF");
  original[2][0] = ' ';  // text forms carry no deleted mark
  for (DataForm form : {DataForm::Sdf, DataForm::Delimited}) {
    ws.select(1);
    ASSERT_TRUE(ws.use(path("LOGDET")));
    CopyOptions o;
    o.form = form;
    ASSERT_EQ(copy_to(ws, path("LOGDET.TXT"), o), 3u);
    use_empty_copy("BACK");
    AppendOptions a;
    a.form = form;
    EXPECT_EQ(append_from(ws, path("LOGDET.TXT"), a), 3u);
    EXPECT_EQ(ws.current().recno(), 3u);
    ws.close_all();
    std::vector<std::string> back = records("BACK.DBF");
    if (form == DataForm::Delimited) {
      // Blank numbers come back as zeros: the text holds no difference.
      ASSERT_EQ(back.size(), 3u);
      EXPECT_EQ(back[0], original[0]);
      EXPECT_EQ(back[1].substr(0, 13), original[1].substr(0, 13));
    } else {
      // A logical never set comes back false, the one difference a text keeps.
      std::string second = original[1];
      const size_t taxable = 1 + 12 + 12 + 30 + 7 + 30 + 10 + 10 + 10;
      second[taxable] = 'F';
      EXPECT_EQ(back, (std::vector<std::string>{original[0], second, original[2]}));
    }
  }
}

TEST_F(AppendFrom, DelimitedAndSdfLinesOfAnyShape) {
  make("T.DBF", {{"NAME", 'C', 5, 0}, {"NOTE", 'M', 10, 0}, {"QTY", 'N', 5, 1}, {"WHEN", 'D', 8, 0}, {"OK", 'L', 1, 0}},
       {});
  ASSERT_TRUE(ws.use(path("T")));
  const std::string text =
      "\"Ann, B\",12.34,20240315,T,extra,values\r\n"  // memo fields are left out of the positions
      "Bob\n"                                         // missing values stay blank
      "\"Cy\",,,y\r\n"
      ",-7\r\n"
      "\x1a\"after the end\",1\r\n";
  dir.write("IN.TXT", text);
  AppendOptions a;
  a.form = DataForm::Delimited;
  EXPECT_EQ(append_from(ws, path("IN"), a), 4u);
  EXPECT_EQ(records("T.DBF"), (std::vector<std::string>{" Ann, [] 12.320240315T", " Bob  []              ",
                                                        " Cy   []             T", "      [] -7.0         "}));
}

TEST_F(AppendFrom, SdfShortLinesLeaveBlanks) {
  make("T.DBF", {{"NAME", 'C', 5, 0}, {"QTY", 'N', 5, 1}, {"WHEN", 'D', 8, 0}}, {});
  ASSERT_TRUE(ws.use(path("T")));
  dir.write("IN.TXT", "Ann    1.520240315\r\nBo\r\nCyrus  12\r\n");
  AppendOptions a;
  a.form = DataForm::Sdf;
  EXPECT_EQ(append_from(ws, path("IN.TXT"), a), 3u);
  EXPECT_EQ(records("T.DBF"),
            (std::vector<std::string>{" Ann    1.520240315", " Bo                ", " Cyrus 12.0        "}));
}

// The process's address space in bytes, 0 when it cannot be read.
uint64_t address_space() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// A file of no lines at all (a binary named by mistake, a print file without line
// ends) is not held whole in memory as its one line: a line longer than any record
// gives its head, and the lines after it follow. The append runs in a child whose
// address space has room for a few blocks, not for the 256 MB line.
TEST_F(AppendFrom, ALineLongerThanAnyRecordCostsNoMemory) {
  make("T.DBF", {{"NAME", 'C', 10, 0}}, {});
  ASSERT_TRUE(ws.use(path("T")));
  {
    std::ofstream long_line(path("IN.TXT"), std::ios::binary);
    long_line << "HEAD";
    long_line.seekp(256 << 20);
    long_line << "\r\nSECOND\r\n";
  }
  AppendOptions a;
  a.form = DataForm::Sdf;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uint64_t now = address_space();
    if (now == 0) _exit(3);
    const uint64_t room = uint64_t{64} << 20;
    rlimit limit{now + room, now + room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    try {
      _exit(append_from(ws, path("IN.TXT"), a) == 2 ? 0 : 2);
    } catch (...) {
      _exit(1);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot limit the address space here";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(records("T.DBF"), (std::vector<std::string>{std::string(" HEAD") + std::string(6, '\0'), " SECOND    "}));
}

TEST_F(AppendFrom, BadValuesAddNothing) {
  use_empty_copy("BACK");
  const uint64_t size = size_of("BACK.DBF");
  struct Case {
    DataForm form;
    std::string text;
    ErrorKind kind;
    const char* where;
  };
  for (const Case& k : std::vector<Case>{
           {DataForm::Delimited, "\"1\",\"A\",\"\",1\r\n\"2\",\"B\",\"\",2,\"\",1,1,1,F,1,1,20241301\r\n",
            ErrorKind::TypeMismatch, " line 2"},
           {DataForm::Delimited, "\"1\",\"A\",\"\",12345678\r\n", ErrorKind::FieldNumericOverflow, " line 1"},
       }) {
    dir.write("BAD.TXT", k.text);
    AppendOptions a;
    a.form = k.form;
    try {
      append_from(ws, path("BAD.TXT"), a);
      ADD_FAILURE() << k.text;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), k.kind);
      EXPECT_NE(e.subject().find(k.where), std::string::npos) << e.subject();
    }
    EXPECT_EQ(ws.current().lastrec(), 0u);
    EXPECT_EQ(size_of("BACK.DBF"), size);
    EXPECT_FALSE(ws.current().table().locks().holds_file());
  }
  // A missing source: an open error, before anything else.
  try {
    append_from(ws, path("NONE"), {});
    ADD_FAILURE() << "a missing table was appended from";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
  }
  AppendOptions sdf;
  sdf.form = DataForm::Sdf;
  EXPECT_THROW(append_from(ws, path("NONE.TXT"), sdf), RuntimeError);
  ws.close_all();
  EXPECT_TRUE(records("BACK.DBF").empty());
}

TEST_F(AppendFrom, TableByFieldNameBetweenStructures) {
  make("OTHER.DBF",
       {{"QTY", 'N', 3, 0},
        {"LOG", 'C', 4, 0},
        {"PRICE", 'N', 9, 1},
        {"TAXABLE", 'C', 1, 0},
        {"DESC", 'M', 10, 0},
        {"SPARE", 'C', 5, 0}},
       {});
  ASSERT_TRUE(ws.use(path("OTHER")));
  AppendOptions a;
  a.for_cond = "LOG <> '2'";
  EXPECT_EQ(append_from(ws, path("LOGDET"), a), 2u);
  // LOG cut to 4, QTY and PRICE re-stored at their widths, TAXABLE (L into C) and
  // SPARE (no such field) blank, DESC from C into the memo; the deleted mark carried.
  EXPECT_EQ(records("OTHER.DBF"),
            (std::vector<std::string>{"   11234     11.0 [JAR #1, WIDE MOUTH]     ", "*-123   1234567.5 []     "}));
}

TEST_F(AppendFrom, NumberTooWideForTheTargetAddsNothing) {
  make("NARROW.DBF", {{"LOG", 'C', 12, 0}, {"PRICE", 'N', 6, 1}}, {{c("kept")}});
  ASSERT_TRUE(ws.use(path("NARROW")));
  try {
    append_from(ws, path("LOGDET.DBF"), {});
    ADD_FAILURE() << "1234567.5 went into N 6,1";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::FieldNumericOverflow);
    EXPECT_NE(e.subject().find("record 3"), std::string::npos) << e.subject();
  }
  EXPECT_EQ(ws.current().lastrec(), 1u);
  EXPECT_EQ(ws.alias(2), "");  // the source is closed again
  ws.close_all();
  EXPECT_EQ(records("NARROW.DBF"), (std::vector<std::string>{" kept              "}));
}

TEST_F(AppendFrom, SharedTableUnderFileLockWithIndexesKept) {
  use_empty_copy("BACK");
  Area& a = ws.current();
  a.index_on("LOG", path("BLOG"), false);
  a.index_on("DESC", path("BDESC"), false);
  a.set_index({path("BLOG"), path("BDESC")});
  // Another station holding the file lock keeps the append out.
  Station other(*io, clock);
  ASSERT_TRUE(other.ws.use(path("BACK")));
  ASSERT_TRUE(other.ws.current().flock());
  try {
    append_from(ws, path("LOGDET"), {});
    ADD_FAILURE() << "appended under another station's file lock";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::LockRequired);
  }
  EXPECT_TRUE(ws.neterr());
  other.ws.current().unlock();

  EXPECT_EQ(append_from(ws, path("LOGDET"), {}), 3u);
  EXPECT_EQ(append_from(ws, path("LOGDET"), {}), 3u);
  EXPECT_FALSE(ws.neterr());
  EXPECT_FALSE(a.table().locks().holds_file());
  EXPECT_EQ(a.recno(), 6u);
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(a.index_file(i)->check(), "");
  EXPECT_EQ(a.index_file(1)->entry_count(), 6u);
  EXPECT_EQ(walk(a), (std::vector<uint32_t>{1, 4, 2, 5, 3, 6}));
  // The other station sees the records and finds them by key.
  other.ws.current().set_index({path("BLOG")});
  EXPECT_TRUE(other.ws.current().seek(Value::chr("3")));
  EXPECT_EQ(other.ws.current().recno(), 3u);
  EXPECT_EQ(other.ws.current().lastrec(), 6u);
}

TEST_F(AppendFrom, LargeAppendsRebuildTheIndexes) {
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += "\"" + std::to_string(4999 - i) + "\",\"I\",\"\"," + std::to_string(i) + "\r\n";
  dir.write("BIG.TXT", text);
  for (bool exclusive : {true, false}) {
    use_empty_copy("BIG", exclusive);
    Area& a = ws.current();
    a.index_on("QTY", path("BQTY"), false);
    // A station that has the index open sees the rebuilt file.
    Station other(*io, clock);
    if (!exclusive) {
      ASSERT_TRUE(other.ws.use(path("BIG"), {{path("BQTY")}, {}, false}));
    }
    AppendOptions o;
    o.form = DataForm::Delimited;
    EXPECT_EQ(append_from(ws, path("BIG.TXT"), o), 5000u);
    EXPECT_EQ(a.index_file(1)->entry_count(), 5000u);
    EXPECT_EQ(a.index_file(1)->check(), "");
    EXPECT_TRUE(a.seek(Value::num(4321)));
    EXPECT_EQ(a.recno(), 4322u);
    if (!exclusive) {
      EXPECT_TRUE(other.ws.current().seek(Value::num(17)));
      EXPECT_EQ(other.ws.current().recno(), 18u);
    }
    ws.close_all();
  }
}

TEST_F(AppendFrom, TextWithAConditionOnTheFields) {
  use_empty_copy("BACK");
  ws.select(2);
  ASSERT_TRUE(ws.use(path("LOGDET")));
  CopyOptions c;
  c.form = DataForm::Delimited;
  ASSERT_EQ(copy_to(ws, path("ALL.TXT"), c), 3u);
  ws.close_current();
  ws.select(1);
  AppendOptions o;
  o.form = DataForm::Delimited;
  o.for_cond = "QTY <> 0 .AND. TAXABLE";
  EXPECT_EQ(append_from(ws, path("ALL.TXT"), o), 1u);
  EXPECT_EQ(text_of(ws.current(), "ITEM"), "LID         ");
  std::vector<io::DirEntry> left;
  io->list(dir.path(), left);
  for (const io::DirEntry& e : left) EXPECT_EQ(e.name.find('~'), std::string::npos) << e.name;
}

}  // namespace
}  // namespace kova::table::test
