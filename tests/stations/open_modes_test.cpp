// Shared and exclusive opens between stations: a shared open is refused (NETERR) while
// another station holds the table exclusively, an exclusive one while anyone has it
// open; two work areas on one table in one station conflict as two stations do.
#include <gtest/gtest.h>

#include "station_fixture.h"
#include "support/temp_dir.h"

namespace kova::stations {
namespace {

using table::Area;
using table::UseOptions;

struct OpenModes : ::testing::Test {
  kova::test::TempDir dir;
  std::string table() const { return dir.file("PARTS.DBF"); }
  Station s;

  void SetUp() override {
    table::Table::create(*s.io, s.clock, table(), {{"ID", 'N', 6, 0}});
    ASSERT_TRUE(s.ws.use(table(), UseOptions{{}, "", true}));
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(s.ws.current().append_blank());
      s.ws.current().replace("ID", Value::num(i));
    }
    s.ws.close_all();
  }
  bool use(bool exclusive, const std::string& alias = "") {
    return s.ws.use(table(), UseOptions{{}, alias, exclusive});
  }
};

enum PeerStep { kPeerExclusive = 1, kPeerShared, kPeerClose };

TEST_F(OpenModes, BetweenProcesses) {
  std::unique_ptr<Station> mine;
  PeerStation peer([&](int step) {
    if (!mine) mine = std::make_unique<Station>();
    mine->ws.close_current();
    if (step == kPeerClose) return 1;
    return mine->ws.use(table(), UseOptions{{}, "", step == kPeerExclusive}) ? 1 : 0;
  });

  ASSERT_EQ(peer.step(kPeerExclusive), 1);
  EXPECT_FALSE(use(false));
  EXPECT_TRUE(s.ws.neterr());
  EXPECT_FALSE(s.ws.used());
  EXPECT_FALSE(use(true));
  EXPECT_TRUE(s.ws.neterr());

  ASSERT_EQ(peer.step(kPeerShared), 1);
  EXPECT_FALSE(use(true));
  EXPECT_TRUE(s.ws.neterr());
  ASSERT_TRUE(use(false));
  EXPECT_FALSE(s.ws.neterr());
  EXPECT_EQ(s.ws.current().lastrec(), 3u);

  // Now we hold it shared: the peer cannot take it for itself, but can share it.
  EXPECT_EQ(peer.step(kPeerExclusive), 0);
  EXPECT_EQ(peer.step(kPeerShared), 1);

  // Once the peer and we let go, the exclusive open that was refused goes through.
  EXPECT_EQ(peer.step(kPeerClose), 1);
  s.ws.close_current();
  EXPECT_TRUE(use(true));
  EXPECT_EQ(peer.step(kPeerShared), 0);
  EXPECT_EQ(peer.finish(), 0);
}

TEST_F(OpenModes, TwoWorkAreasOnOneTableAreTwoStations) {
  s.ws.select(1);
  ASSERT_TRUE(use(false));
  Area& first = s.ws.current();
  s.ws.select(2);
  ASSERT_TRUE(use(false, "AGAIN"));
  Area& second = s.ws.current();

  first.go_to(1);
  ASSERT_TRUE(first.lock());
  second.go_to(1);
  EXPECT_FALSE(second.lock());
  second.go_to(2);
  EXPECT_TRUE(second.lock());
  EXPECT_FALSE(first.flock());
  second.unlock();
  ASSERT_TRUE(first.flock());
  EXPECT_FALSE(second.append_blank());
  EXPECT_TRUE(s.ws.neterr());
  first.unlock();

  ASSERT_TRUE(second.append_blank());
  second.replace("ID", Value::num(99));
  first.go_to(4);
  EXPECT_FALSE(first.lock());  // the new record is the second area's
  EXPECT_EQ(first.lastrec(), 4u);
  EXPECT_EQ(first.table().get(0).number(), 99);
  second.unlock();
  EXPECT_TRUE(first.lock());

  s.ws.close_all();
  s.ws.select(1);
  ASSERT_TRUE(use(true));
  s.ws.select(2);
  EXPECT_FALSE(use(false, "AGAIN"));
  EXPECT_TRUE(s.ws.neterr());
  EXPECT_FALSE(use(true, "AGAIN"));
}

}  // namespace
}  // namespace kova::stations
