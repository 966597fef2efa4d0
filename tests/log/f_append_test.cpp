#include "log/f_append.h"

#include <gtest/gtest.h>

#include <string>

#include "dbchose_fixture.h"

namespace kova::test {
namespace {

// A log table whose numbers are digit texts of different lengths, indexed on LOG.
class FAppend : public ::testing::Test {
 protected:
  void SetUp() override {
    set_colour_variables(s.rt());
    s.make_table(
        "LOGHEAD.DBF", {{"LOG", 'C', 12, 0}, {"CUSTOMER", 'N', 6, 0}},
        {{Value::chr("9"), Value::num(1)}, {Value::chr("10"), Value::num(2)}, {Value::chr("7"), Value::num(3)}});
    s.use("LOGHEAD.DBF");
    s.rt().db.current().index_on("LOG", s.dir().file("LOGHEAD.NTX"), false);
    s.rt().db.close_current();
    s.use("LOGHEAD.DBF", "B", {"LOGHEAD.NTX"});
    other.ws.use(s.dir().file("LOGHEAD.DBF"), opts());
  }
  static table::UseOptions opts() {
    table::UseOptions o;
    o.indexes = {};
    return o;
  }
  void other_uses_index() {
    other.ws.close_current();
    table::UseOptions o;
    o.indexes = {s.dir().file("LOGHEAD.NTX")};
    ASSERT_TRUE(other.ws.use(s.dir().file("LOGHEAD.DBF"), o));
  }
  table::Area& mine() { return s.rt().db.current(); }
  std::string log_of_current() { return s.rt().eval("LOG").text(); }

  Session s;
  OtherStation other{s};
};

TEST_F(FAppend, AppendsABlankRecordAndKeepsNoLock) {
  ASSERT_TRUE(shiplog::f_append(s.rt()));
  EXPECT_EQ(mine().recno(), 4u);
  EXPECT_EQ(mine().lastrec(), 4u);
  EXPECT_EQ(log_of_current(), std::string(12, ' '));
  EXPECT_TRUE(other.ws.current().flock());
}

TEST_F(FAppend, FiveAttemptsUnderAnotherStationsFileLockThenFalse) {
  ASSERT_TRUE(other.ws.current().flock());
  s.rt().screen.say(24, 0, "status row");
  s.at_wait([&] {
    EXPECT_EQ(s.text(24, 0, 10), "1...      ") << s.dump();
    EXPECT_NE(s.dump().find("Trying to Lock the file and add a blank record..."), std::string::npos);
  });
  const int64_t start = s.clock().ticks_ms();
  bool appended = true;
  EXPECT_FALSE(s.run([&] { appended = shiplog::f_append(s.rt()); }));
  EXPECT_FALSE(appended);
  EXPECT_EQ(mine().lastrec(), 3u);
  // Four waits of up to a second, each ended by its tone.
  EXPECT_GE(s.clock().ticks_ms() - start, 4000);
  int tones = 0;
  for (const ToneRecord& t : s.tones().recent()) tones += t.frequency == 2323 ? 1 : 0;
  EXPECT_EQ(tones, 4);
  EXPECT_EQ(s.screen_text(24, 0, 10), "status row");
  // No lock of ours is left: the other station can let go and lock again, and so can
  // a third.
  other.ws.current().unlock();
  OtherStation third(s);
  ASSERT_TRUE(third.ws.use(s.dir().file("LOGHEAD.DBF")));
  EXPECT_TRUE(third.ws.current().flock());
}

TEST_F(FAppend, SucceedsOnALaterAttemptOnceTheLockIsFree) {
  ASSERT_TRUE(other.ws.current().flock());
  s.at_wait([&] {});
  s.at_wait([&] { other.ws.current().unlock(); });
  bool appended = false;
  EXPECT_FALSE(s.run([&] { appended = shiplog::f_append(s.rt()); }));
  EXPECT_TRUE(appended);
  EXPECT_EQ(mine().lastrec(), 4u);
}

TEST_F(FAppend, HighestNumberIsByValueNotByTextOrder) {
  EXPECT_EQ(mine().highest_number("LOG"), 10);
  ASSERT_TRUE(shiplog::f_append_numbered(s.rt(), "LOG"));
  EXPECT_EQ(log_of_current(), "11          ");
  // The same from every record when no index is on the number.
  s.rt().db.close_current();
  s.use("LOGHEAD.DBF");
  EXPECT_EQ(mine().highest_number("LOG"), 11);
  EXPECT_EQ(mine().highest_number("CUSTOMER"), 3);
}

TEST_F(FAppend, EmptyTableStartsAtOne) {
  s.rt().db.close_current();
  other.ws.close_current();
  s.make_table("EMPTY.DBF", {{"LOG", 'C', 12, 0}}, {});
  s.use("EMPTY.DBF");
  s.rt().db.current().index_on("LOG", s.dir().file("EMPTY.NTX"), false);
  ASSERT_TRUE(shiplog::f_append_numbered(s.rt(), "LOG"));
  EXPECT_EQ(log_of_current(), "1           ");
}

// The number after the widest one the field holds would be cut to the field and repeat
// a number: the append is refused before a record is added, and no lock stays.
TEST_F(FAppend, ANumberTooWideForItsFieldAddsNoRecord) {
  for (const char* field : {"LOG", "CUSTOMER"}) {
    SCOPED_TRACE(field);
    ASSERT_TRUE(mine().lock());
    mine().replace(field, std::string(field) == "LOG" ? Value::chr("999999999999") : Value::num(999999));
    mine().unlock();
    try {
      shiplog::f_append_numbered(s.rt(), field);
      ADD_FAILURE() << "a number wider than the field was given";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::FieldNumericOverflow);
    }
    EXPECT_EQ(mine().lastrec(), 3u);
    EXPECT_TRUE(other.ws.current().flock());
    other.ws.current().unlock();
  }
}

// Two stations at once: the other one appends its number while we wait for the file
// lock. Our number is taken after we hold it, so it counts the other station's record.
TEST_F(FAppend, TwoStationsAddingAtOnceNeverShareANumber) {
  other_uses_index();
  table::Area& theirs = other.ws.current();
  ASSERT_TRUE(theirs.flock());
  s.at_wait([&] {
    ASSERT_TRUE(theirs.append_blank());
    theirs.replace("LOG", Value::chr("11"));
    theirs.unlock();
  });
  bool appended = false;
  EXPECT_FALSE(s.run([&] { appended = shiplog::f_append_numbered(s.rt(), "LOG"); }));
  ASSERT_TRUE(appended);
  EXPECT_EQ(log_of_current(), "12          ");
  // And the other station, next, sees ours.
  ASSERT_TRUE(theirs.flock());
  EXPECT_EQ(theirs.highest_number("LOG"), 12);
  theirs.unlock();
}

}  // namespace
}  // namespace kova::test
