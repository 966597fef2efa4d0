// An index changed by another station is noticed: a station standing in the index sees
// the other's appends and key changes at its next seek or skip, never a stale page.
#include <gtest/gtest.h>

#include "services/table/ntx.h"
#include "station_fixture.h"
#include "support/temp_dir.h"

namespace kova::stations {
namespace {

using table::Area;
using table::UseOptions;

struct IndexChange : ::testing::Test {
  kova::test::TempDir dir;
  std::string table() const { return dir.file("NAMES.DBF"); }
  UseOptions with_index() const { return UseOptions{{dir.file("NAMES.NTX")}, "", false}; }
  Station s;

  void SetUp() override {
    table::Table::create(*s.io, s.clock, table(), {{"NAME", 'C', 10, 0}});
    ASSERT_TRUE(s.ws.use(table()));
    for (const char* name : {"MG", "MA", "MI", "ME", "MC"}) {
      ASSERT_TRUE(s.ws.current().append_blank());
      s.ws.current().replace("NAME", Value::chr(name));
      s.ws.current().unlock();
    }
    s.ws.current().index_on("NAME", dir.file("NAMES.NTX"), false);
    s.ws.close_all();
  }
  std::string name() { return s.ws.current().table().get(0).text().substr(0, 2); }
};

TEST_F(IndexChange, SeeksAndSkipsSeeWhatAnotherStationChanged) {
  enum { kAppendMB = 1, kRekeyMCtoAA, kLookForZZ, kAppendNA, kAppendOA };
  std::unique_ptr<Station> mine;
  PeerStation peer([&](int step) {
    if (!mine) {
      mine = std::make_unique<Station>();
      if (!mine->ws.use(table(), with_index())) return 9;
      mine->ws.current().go_top();  // read the tree before the other station changes it
    }
    Area& b = mine->ws.current();
    switch (step) {
      case kAppendMB:
      case kAppendNA:
      case kAppendOA:
        if (!b.append_blank()) return 8;
        b.replace("NAME", Value::chr(step == kAppendMB ? "MB" : step == kAppendNA ? "NA" : "OA"));
        b.unlock();
        return 1;
      case kRekeyMCtoAA:
        if (!b.seek(Value::chr("MC")) || !b.lock()) return 8;
        b.replace("NAME", Value::chr("AA"));
        b.unlock();
        return 1;
      case kLookForZZ: {
        // The other way round: our own cached pages must not hide the first station's change.
        const bool me_gone = !b.seek(Value::chr("ME"));
        const bool zz_found = b.seek(Value::chr("ZZ"));
        b.go_bottom();
        const bool zz_last = b.table().get(0).text().substr(0, 2) == "ZZ";
        return (me_gone ? 1 : 0) + (zz_found ? 2 : 0) + (zz_last ? 4 : 0);
      }
    }
    return 0;
  });

  ASSERT_TRUE(s.ws.use(table(), with_index()));
  Area& a = s.ws.current();
  ASSERT_TRUE(a.seek(Value::chr("MA")));
  a.skip();
  EXPECT_EQ(name(), "MC");  // before the change
  ASSERT_TRUE(a.seek(Value::chr("MA")));

  ASSERT_EQ(peer.step(kAppendMB), 1);
  a.skip();
  EXPECT_EQ(name(), "MB");
  EXPECT_EQ(a.recno(), 6u);

  ASSERT_EQ(peer.step(kRekeyMCtoAA), 1);
  a.skip();
  EXPECT_EQ(name(), "ME");
  a.skip(-1);
  EXPECT_EQ(name(), "MB");
  EXPECT_FALSE(a.seek(Value::chr("MC")));
  EXPECT_TRUE(a.eof());
  ASSERT_TRUE(a.seek(Value::chr("AA")));
  EXPECT_EQ(a.recno(), 5u);
  std::string order;
  for (a.go_top(); !a.eof(); a.skip()) order += name() + " ";
  EXPECT_EQ(order, "AA MA MB ME MG MI ");

  ASSERT_TRUE(a.seek(Value::chr("ME")));
  ASSERT_TRUE(a.lock());
  a.replace("NAME", Value::chr("ZZ"));
  a.unlock();
  EXPECT_EQ(peer.step(kLookForZZ), 7);

  // A record appended at the end: the next skip reaches it, and the end of the table in
  // record order is where the other station's header count puts it.
  ASSERT_TRUE(a.seek(Value::chr("MI")));
  ASSERT_EQ(peer.step(kAppendNA), 1);
  a.skip();
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(name(), "NA");
  a.set_order(0);
  a.go_bottom();
  EXPECT_EQ(a.recno(), 7u);
  EXPECT_EQ(a.lastrec(), 7u);
  // Standing on the last record, a skip past it finds the one appended meanwhile.
  ASSERT_EQ(peer.step(kAppendOA), 1);
  a.skip();
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(a.recno(), 8u);
  EXPECT_EQ(name(), "OA");
  EXPECT_EQ(peer.finish(), 0);
  EXPECT_EQ(a.index_file(1)->check(), "");
}

// The control: an open that does not look for other stations' changes keeps serving
// its cached pages, and the same check as above sees the stale answer.
TEST_F(IndexChange, ControlAnOpenThatIgnoresOthersStaysStale) {
  std::unique_ptr<Station> mine;
  PeerStation peer([&](int) {
    mine = std::make_unique<Station>();
    if (!mine->ws.use(table(), with_index()) || !mine->ws.current().append_blank()) return 8;
    mine->ws.current().replace("NAME", Value::chr("MB"));
    mine->ws.current().unlock();
    return 1;
  });
  table::NtxOptions blind;
  blind.shared = false;
  blind.read_only = true;
  auto stale = table::NtxFile::open(*s.io, dir.file("NAMES.NTX"), blind);
  auto fresh = table::NtxFile::open(*s.io, dir.file("NAMES.NTX"));
  table::NtxCursor at_stale(*stale), at_fresh(*fresh);
  ASSERT_TRUE(at_stale.seek("MA"));
  ASSERT_TRUE(at_fresh.seek("MA"));
  ASSERT_EQ(peer.step(1), 1);
  ASSERT_TRUE(at_stale.next());
  ASSERT_TRUE(at_fresh.next());
  EXPECT_EQ(at_stale.key().substr(0, 2), "MC");
  EXPECT_EQ(at_fresh.key().substr(0, 2), "MB");
  EXPECT_EQ(peer.finish(), 0);
}

}  // namespace
}  // namespace kova::stations
