// The check of index files against their table: sound indexes of every key type
// pass, and entries removed, added or moved through the index file directly are each
// named; damaged files and keys that cannot be evaluated are one fault.
#include "services/table/index_check.h"

#include <functional>

#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class IndexCheck : public WorkspaceTest {
 protected:
  void SetUp() override { make_customers(); }

  // Builds the index in a work area, closes it, lets `change` work on the file itself
  // and opens the table again without it.
  void make_index(const std::string& key, const std::string& name, bool unique,
                  const std::function<void(NtxFile&)>& change = {}) {
    ASSERT_TRUE(ws.use(path("CUST.DBF")));
    ws.current().index_on(key, path(name), unique);
    ws.close_current();
    if (change) change(*NtxFile::open(*io, path(name + ".NTX")));
    ASSERT_TRUE(ws.use(path("CUST.DBF")));
  }
  std::vector<std::string> check(const std::string& name, size_t max_faults = 100) {
    return check_index(ws, ws.selected(), path(name), max_faults);
  }
  static std::string name_key(const std::string& name) { return name + std::string(10 - name.size(), ' '); }
  using Faults = std::vector<std::string>;
};

TEST_F(IndexCheck, SoundIndexesPass) {
  make_index("NAME", "CNAME", false);
  make_index("CODE", "CCODE", false);
  make_index("DTOS(SINCE)+UPPER(NAME)", "CSINCE", false);
  make_index("SINCE", "CDATE", false);
  // Deleted records are listed like the others; the upkeep of REPLACE and APPEND
  // leaves an index that still matches a rebuild.
  UseOptions all;
  all.indexes = {path("CNAME"), path("CCODE"), path("CSINCE"), path("CDATE")};
  ASSERT_TRUE(ws.use(path("CUST.DBF"), all));
  Area& a = ws.current();
  ASSERT_TRUE(a.flock());
  a.go_to(2);
  a.delete_record();
  a.go_to(4);
  a.replace("NAME", c("Zimmer"));
  a.replace("CODE", n(-7));
  ASSERT_TRUE(a.append_blank());
  a.replace("NAME", c("Baker"));
  a.unlock();
  a.go_to(3);
  for (const char* ix : {"CNAME", "CCODE", "CSINCE", "CDATE"}) EXPECT_EQ(check(ix), Faults{}) << ix;
  EXPECT_EQ(a.recno(), 3u);  // the pointer stays where it was
}

TEST_F(IndexCheck, EntriesChangedBehindTheTablesBackAreNamed) {
  struct Case {
    const char* what;
    std::function<void(NtxFile&)> change;
    Faults faults;
  } cases[] = {
      {"removed", [](NtxFile& f) { ASSERT_TRUE(f.remove(name_key("Jones"), 3)); }, {"CNAME.NTX: record 3 missing"}},
      {"moved",
       [](NtxFile& f) {
         ASSERT_TRUE(f.remove(name_key("Jones"), 3));
         ASSERT_TRUE(f.insert(name_key("Jonas"), 3));
       },
       {"CNAME.NTX: record 3 listed under the wrong key"}},
      {"doubled",
       [](NtxFile& f) { ASSERT_TRUE(f.insert(name_key("Zed"), 5)); },
       {"CNAME.NTX: record 5 also listed under a wrong key"}},
      {"one stranger",
       [](NtxFile& f) { ASSERT_TRUE(f.insert(name_key("Smith"), 6)); },
       {"CNAME.NTX: 1 entry for a record that does not exist"}},
      {"strangers",
       [](NtxFile& f) {
         ASSERT_TRUE(f.insert(name_key("Able"), 9));
         ASSERT_TRUE(f.insert(name_key("Adams"), 0));
         ASSERT_TRUE(f.insert(name_key("Zed"), 70000));
       },
       {"CNAME.NTX: 3 entries for records that do not exist"}},
      {"several at once",
       [](NtxFile& f) {
         ASSERT_TRUE(f.remove(name_key("Smith"), 1));
         ASSERT_TRUE(f.remove(name_key("Brown"), 4));
         ASSERT_TRUE(f.insert(name_key("Brawn"), 4));
         ASSERT_TRUE(f.insert(name_key("Able"), 12));
       },
       {"CNAME.NTX: record 1 missing", "CNAME.NTX: record 4 listed under the wrong key",
        "CNAME.NTX: 1 entry for a record that does not exist"}},
  };
  for (const Case& k : cases) {
    make_index("NAME", "CNAME", false, k.change);
    EXPECT_EQ(check("CNAME"), k.faults) << k.what;
    ws.close_current();
  }
}

TEST_F(IndexCheck, UniqueIndexKeepsTheFirstRecordOfEachKey) {
  make("DUP.DBF", {{"NAME", 'C', 10, 0}}, {{c("Smith")}, {c("Adams")}, {c("Smith")}, {c("Smith")}});
  ASSERT_TRUE(ws.use(path("DUP.DBF")));
  ws.current().index_on("NAME", path("DNAME"), true);
  EXPECT_EQ(check("DNAME"), Faults{});
  ws.close_current();
  {
    auto f = NtxFile::open(*io, path("DNAME.NTX"));
    ASSERT_TRUE(f->remove(name_key("Smith"), 1));
    ASSERT_TRUE(f->insert(name_key("Smith"), 3));
  }
  ASSERT_TRUE(ws.use(path("DUP.DBF")));
  EXPECT_EQ(check("DNAME"), (Faults{"DNAME.NTX: record 1 missing",
                                    "DNAME.NTX: record 3 listed, but record 1 comes first with its key in a "
                                    "unique index"}));
}

TEST_F(IndexCheck, ManyFaultsAreCountedPastTheLimit) {
  make_index("NAME", "CNAME", false, [](NtxFile& f) {
    for (auto [name, r] : {std::pair{"Smith", 1u}, {"Adams", 2u}, {"Jones", 3u}, {"Brown", 4u}, {"Adler", 5u}})
      ASSERT_TRUE(f.remove(name_key(name), r));
  });
  EXPECT_EQ(check("CNAME", 2),
            (Faults{"CNAME.NTX: record 1 missing", "CNAME.NTX: record 2 missing", "CNAME.NTX: 3 more faults"}));
}

TEST_F(IndexCheck, UnusableIndexesAreOneFault) {
  ASSERT_TRUE(ws.use(path("CUST.DBF")));
  Faults f = check("NONE");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].rfind("NONE.NTX: open error", 0), 0u) << f[0];
  EXPECT_NE(f[0].find("No such file or directory"), std::string::npos) << f[0];
  ws.close_current();

  // A key the table cannot give any more: a field renamed, or text that no longer parses.
  make_index("NAME", "CNAME", false, [](NtxFile& ix) { ix.set_key_text("NAMES"); });
  f = check("CNAME");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].rfind("CNAME.NTX: record 1: the key NAMES cannot be evaluated: ", 0), 0u) << f[0];
  ws.close_current();
  make_index("NAME", "CNAME", false, [](NtxFile& ix) { ix.set_key_text("NAME +"); });
  f = check("CNAME");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].rfind("CNAME.NTX: the key expression NAME + does not compile", 0), 0u) << f[0];
  ws.close_current();
  // A numeric key over a character index: the keys cannot be compared.
  make_index("NAME", "CNAME", false, [](NtxFile& ix) { ix.set_key_text("CODE"); });
  f = check("CNAME");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].find("type mismatch"), std::string::npos) << f[0];
  ws.close_current();

  // A damaged tree: the entries are not compared at all.
  make_index("NAME", "CNAME", false);
  ws.close_current();
  std::string bytes = kova::test::TempDir::read(path("CNAME.NTX"));
  ASSERT_GT(bytes.size(), 4096u + 64u);
  for (size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = '\xff';
  dir.write("CNAME.NTX", bytes);
  ASSERT_TRUE(ws.use(path("CUST.DBF")));
  f = check("CNAME");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].rfind("CNAME.NTX: ", 0), 0u) << f[0];
}

}  // namespace
}  // namespace kova::table::test
