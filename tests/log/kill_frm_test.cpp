/*
 * Checks that kill_frm takes a waiting key without pausing for one and returns false on Esc, and
 * that file_udf writes its line/column pair on row 24.
 */
#include "log/kill_frm.h"

#include <gtest/gtest.h>

#include "log/file_udf.h"
#include "support/session/session.h"

namespace kova::test {
namespace {

TEST(KillFrm, OnlyAWaitingEscStops) {
  Session s;
  Runtime& rt = s.rt();
  EXPECT_TRUE(shiplog::kill_frm(rt));  // nothing waiting: no wait either
  rt.keys.keyboard("a");
  EXPECT_TRUE(shiplog::kill_frm(rt));
  EXPECT_EQ(rt.keys.waiting_in_type_ahead(), 0u);  // the key was taken
  rt.keys.keyboard("\x1b");
  EXPECT_FALSE(shiplog::kill_frm(rt));
}

TEST(FileUdf, LineAndColumnPaddedAtRow24) {
  Session s;
  Runtime& rt = s.rt();
  // The x's show how far file_udf writes: "12/3" is padded to 11 columns, so the last four x's
  // survive.
  rt.screen.say(24, 65, "xxxxxxxxxxxxxxx");
  const Value r = shiplog::file_udf(rt, 0, 12, 3);
  EXPECT_TRUE(r.is_char() && r.text().empty());
  EXPECT_EQ(rt.screen.text(24, 65, 15), "12/3       xxxx");
  shiplog::file_udf(rt, 1, 1234, 56);
  EXPECT_EQ(rt.screen.text(24, 65, 11), "1234/56    ");
}

}  // namespace
}  // namespace kova::test
