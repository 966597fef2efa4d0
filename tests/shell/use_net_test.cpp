/*
 * Opens tables through use_net and use_net1 while a second workspace, playing another station,
 * holds or releases the same file. Keys, pauses and checks are queued on the session first and
 * play out while the call waits, so a test must set up its script before it calls. A table in use
 * leads to a count-down with tones, a missing file to false at once, and a damaged file or a share
 * without locks to an open error. The clock and the tone log tell these outcomes apart.
 */
#include "shell/use_net.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "services/files/fault_io.h"
#include "services/files/posix_io.h"
#include "services/screen/color.h"
#include "services/table/table.h"
#include "services/value/error.h"
#include "support/session/session.h"

namespace kova::shell {
namespace {

// Reads the attribute from a scratch screen, so that the colours of the screen under test stay as
// they are.
uint8_t attr_of(std::string_view colours) {
  Screen probe;
  probe.setcolor(colours);
  return probe.attr(ColorSlot::Standard);
}

// The count-down box draws its frame in RED and its count in RBLINK; both must exist before a test
// makes use_net wait.
void set_colours(Runtime& rt) {
  for (auto [name, value] : {std::pair{"RED", "R+/N"}, {"RBLINK", "GR+*/R"}}) {
    rt.vars.declare_public(name);
    rt.vars.set(name, Value::chr(value));
  }
}

// Runs `check(i)` at each of the next `waits` count-down waits: the pause between two
// checks outlasts one 2-second wait, so the next check comes at the next box.
void at_each_wait(test::Session& s, int waits, const std::function<void(int)>& check) {
  for (int i = 0; i < waits; ++i) {
    // The first check has no pause and falls in the first box. A pause of 2001 ms cannot end
    // within the 2000 ms wait it began in.
    if (i > 0) s.script().pause_ms(2001);
    // The callback runs after this function has returned, so check and i are copied into it; a
    // reference to either would dangle.
    s.at_wait([check, i] { check(i); });
  }
}

// Another station on the same directory: its own work areas over the same files.
class UseNet : public ::testing::Test {
 protected:
  void SetUp() override {
    s.make_table("HELD.DBF", {{"NAME", 'C', 10, 0}}, {{Value::chr("one")}});
    set_colours(s.rt());
    s.rt().screen.setcolor("W/B,N/W");
    // This text lies where the box writes its first line, so finding it again shows that the
    // screen was put back or not touched.
    s.rt().screen.say(14, 12, "under the box");
  }
  // Opens HELD from the other station. An exclusive hold refuses every open; a shared one refuses
  // just an exclusive open.
  void hold(bool exclusive) {
    table::UseOptions o;
    o.exclusive = exclusive;
    ASSERT_TRUE(other.use(s.dir().file("HELD.DBF"), o));
  }
  int64_t elapsed_ms(int64_t since) { return s.clock().ticks_ms() - since; }

  test::Session s;
  // Built from the session's file system and clock, so it is declared after s and destroyed before
  // it.
  table::Workspace other{s.rt().os.fs, s.clock()};
};

TEST_F(UseNet, FreeTableOpensAtOnceWithOrWithoutExtension) {
  for (const char* name : {"HELD", "HELD.DBF", "held"}) {
    EXPECT_TRUE(use_net(s.rt(), name)) << name;
    EXPECT_TRUE(s.rt().db.used()) << name;
    // Closed after each round, so that the next name starts with no table open and no lock of our
    // own.
    s.rt().db.close_current();
  }
  EXPECT_EQ(s.tones().total(), 0);
}

TEST_F(UseNet, LowerCaseTableFileOpensFromAnUpperCaseName) {
  s.make_table("low.dbf", {{"NAME", 'C', 10, 0}}, {});
  EXPECT_TRUE(use_net(s.rt(), "LOW"));
  EXPECT_EQ(s.rt().db.alias(), "LOW");
}

TEST_F(UseNet, MissingFileIsFalseAtOnceWithoutBoxOrTone) {
  const int64_t start = s.clock().ticks_ms();
  EXPECT_FALSE(use_net(s.rt(), "NOWHERE"));
  // A count of 0 means no limit, so the missing file has to be noticed before any waiting or this
  // call would not return.
  EXPECT_FALSE(use_net(s.rt(), "NOWHERE", true, 0));  // not even "for ever"
  EXPECT_EQ(s.tones().total(), 0);
  EXPECT_EQ(elapsed_ms(start), 0);
  EXPECT_EQ(s.screen_text(14, 12, 13), "under the box");
}

TEST_F(UseNet, HeldExclusivelyCountsDownThreeBoxesThenGivesUp) {
  hold(true);
  std::vector<std::string> counts;
  at_each_wait(s, 3, [&](int) {
    // The count is read at each wait and compared after the call, which also proves the order 3,
    // 2, 1.
    counts.push_back(s.screen_text(15, 12, 13));
    EXPECT_EQ(s.screen_text(14, 12, 25), "Trying to LOCK File: HELD");
    EXPECT_EQ(s.rt().screen.cell(15, 12).attr, attr_of("GR+*/R"));  // blinking
    EXPECT_EQ(s.rt().screen.cell(13, 1).ch, 0xDA);                  // single box corner
    EXPECT_EQ(s.rt().screen.cell(13, 1).attr, attr_of("R+/N"));
  });
  // Without an argument setcolor returns the current setting, kept here to compare with the one
  // after the box has closed.
  const std::string colours = s.rt().screen.setcolor();
  const int64_t start = s.clock().ticks_ms();
  EXPECT_FALSE(use_net(s.rt(), "HELD", false, 3));
  EXPECT_EQ(counts, (std::vector<std::string>{"Count Down: 3", "Count Down: 2", "Count Down: 1"}));
  EXPECT_FALSE(s.rt().db.used());
  EXPECT_TRUE(s.rt().db.neterr());
  // The box has gone and the colours are the caller's again.
  EXPECT_EQ(s.screen_text(14, 12, 13), "under the box");
  EXPECT_EQ(s.rt().screen.setcolor(), colours);
  // Three tones per box; 2 seconds of waiting per box on the clock.
  ASSERT_EQ(s.tones().total(), 9);
  std::vector<double> first;
  // One box's tones are enough to check the tune: 2033, 1033, 4033.
  for (int i = 0; i < 3; ++i) first.push_back(s.tones().recent()[static_cast<size_t>(i)].frequency);
  EXPECT_EQ(first, (std::vector<double>{2033, 1033, 4033}));
  EXPECT_GE(elapsed_ms(start), 3 * 2000);
  // Leaves less than a second for all that is not waiting; a fourth wait would bring the time to
  // 8000 ms.
  EXPECT_LT(elapsed_ms(start), 3 * 2000 + 1000);
}

TEST_F(UseNet, ForeverCountsBelowZeroUntilTheOtherStationLetsGo) {
  hold(true);
  std::vector<std::string> counts;
  at_each_wait(s, 4, [&](int i) {
    // Fourteen characters make room for the minus sign, so the first count, 0, is read with a
    // blank after it.
    counts.push_back(s.screen_text(15, 12, 14));
    // Released during the fourth box, at -3; the attempt after that wait succeeds and clears the
    // NETERR flag.
    if (i == 3) other.close_current();
  });
  EXPECT_TRUE(use_net(s.rt(), "HELD", false, 0));
  EXPECT_EQ(counts, (std::vector<std::string>{"Count Down: 0 ", "Count Down: -1", "Count Down: -2", "Count Down: -3"}));
  EXPECT_TRUE(s.rt().db.used());
  EXPECT_FALSE(s.rt().db.neterr());
}

TEST_F(UseNet, ReleasedDuringTheCountDownOpensOnTheNextAttempt) {
  hold(true);
  int boxes = 0;
  s.at_wait([&] {
    ++boxes;
    other.close_current();
  });
  EXPECT_TRUE(use_net(s.rt(), "HELD", true, 5));
  EXPECT_EQ(boxes, 1);
  // The callback is queued once, so boxes cannot count a second box. The three tones do: one box
  // was shown, and the other four counts went unused.
  EXPECT_EQ(s.tones().total(), 3);
}

TEST_F(UseNet, ExclusiveOpenWaitsForASharedHolderButSharedOpensBesideIt) {
  hold(false);
  EXPECT_TRUE(use_net(s.rt(), "HELD", false, 1));
  // Our own shared open must go first, so that the other station's is the one in the way of the
  // exclusive attempt.
  s.rt().db.close_current();
  EXPECT_FALSE(use_net(s.rt(), "HELD", true, 1));
  // Counts both calls: the exclusive one showed one box with three tones, so the shared one made
  // none.
  EXPECT_EQ(s.tones().total(), 3);
}

TEST_F(UseNet, AKeyOnlyShortensTheCurrentWait) {
  hold(true);
  s.key('x');
  const int64_t start = s.clock().ticks_ms();
  EXPECT_FALSE(use_net(s.rt(), "HELD", false, 2));
  EXPECT_GE(elapsed_ms(start), 2000);
  // Two full waits would take 4000 ms. x ends the first at once and the second runs its 2000 ms,
  // so a key does not cancel the count-down.
  EXPECT_LT(elapsed_ms(start), 2000 + 1000);
  EXPECT_EQ(s.rt().keys.nextkey(), 0);  // the key was consumed
}

TEST_F(UseNet, QuietVariantTonesBetweenAttemptsWithoutABox) {
  hold(true);
  // Runs if anything waits for a key, and then fails the test without stopping it.
  s.at_wait([&] { ADD_FAILURE() << "USE_NET1 waits for no key"; });
  EXPECT_FALSE(use_net1(s.rt(), "HELD", false, 3));
  ASSERT_EQ(s.tones().total(), 3);
  EXPECT_EQ(s.tones().recent()[0].frequency, 1033);
  EXPECT_EQ(s.screen_text(14, 12, 13), "under the box");
  other.close_current();
  EXPECT_TRUE(use_net1(s.rt(), "HELD"));
}

TEST_F(UseNet, DamagedTableIsAnOpenErrorNotACountDown) {
  s.dir().write("BROKEN.DBF", "\x03xx");
  try {
    // Three bytes are too short for a table header. With a count of 0, taking this for a table in
    // use would wait for ever.
    use_net(s.rt(), "BROKEN", false, 0);
    FAIL() << "a damaged table opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
  }
  EXPECT_EQ(s.tones().total(), 0);
}

TEST_F(UseNet, OpenErrorGoesToTheHandlerWhichMayRetryOrAbandon) {
  s.dir().write("BROKEN.DBF", "\x03xx");
  std::vector<std::string> seen;
  s.rt().errors.set_handler([&](const RuntimeError& e) {
    seen.push_back(std::string(s.rt().procs.current()));
    // The name is pushed before the test of the size, so 1 means the first error. Retry repeats
    // the open on the new file; the second error gets the substitute, which becomes the result of
    // use_net.
    if (seen.size() == 1) {  // the operator mends the file and asks again
      s.make_table("BROKEN.DBF", {{"NAME", 'C', 10, 0}}, {});
      return ErrorOutcome::retry();
    }
    return ErrorOutcome::substitute(Value::logic(false));
  });
  EXPECT_TRUE(use_net(s.rt(), "BROKEN"));
  s.rt().db.close_current();
  s.dir().write("BROKEN.DBF", "\x03xx");
  EXPECT_FALSE(use_net(s.rt(), "BROKEN", false, 0));  // abandoned: no count-down for ever
  // Two entries for two calls: the retry raised no further error, and the abandoned open was not
  // tried again. Both errors arose while USE_NET was the current procedure.
  EXPECT_EQ(seen, (std::vector<std::string>{"USE_NET", "USE_NET"}));
  EXPECT_EQ(s.tones().total(), 0);
}

// A share whose file system keeps no locks: a clear error at the first attempt, even
// when told to try for ever.
TEST(UseNetWithoutLocks, NoLocksIsAnOpenErrorAtOnce) {
  test::TempDir dir;
  VirtualClock clock({2024, 3, 15, 14, 5, 9, 0});
  std::unique_ptr<io::FileIO> disk = io::make_posix_io();
  // Created through the plain disk, before the faulty layer exists, so that its faults cannot
  // touch the making of the table.
  table::Table::create(*disk, clock, dir.file("HELD.DBF"), {{"NAME", 'C', 10, 0}});
  io::FaultIO no_locks(*disk);
  // Counting lock operations alone makes the 1 below mean the first lock, not the first file
  // operation.
  no_locks.count_only(io::kOpLock);
  no_locks.fail_at(1, ENOLCK, true);
  HeadlessTerminal terminal(clock);
  Platform platform{no_locks, clock, terminal, [](std::string_view) { return std::optional<std::string>(); },
                    dir.path()};
  Runtime rt(platform);
  set_colours(rt);
  try {
    use_net(rt, "HELD", false, 0);
    FAIL() << "opened without locks";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    // The message must name the system's error, so that an operator can tell a share without locks
    // from a damaged table.
    EXPECT_NE(std::string(e.what()).find("ENOLCK"), std::string::npos) << e.what();
  }
  EXPECT_EQ(rt.tone.log().total(), 0);
}

}  // namespace
}  // namespace kova::shell
