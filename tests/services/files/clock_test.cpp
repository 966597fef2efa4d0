// The virtual clock carries elapsed time over days, months and years; the system clock
// gives a plausible local time and monotonic ticks.
#include "services/files/clock.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

// Tests both clocks through LocalTime. The virtual clock starts at a given time and moves only
// when told to, so its result is compared exactly, as text made by show() from all seven fields.
// The system clock can only be held to valid ranges and a least number of elapsed ticks.
std::string show(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.centisecond);
  return buf;
}

TEST(VirtualClockTest, CarriesElapsedTimeOverCalendarBoundaries) {
  struct Case {
    LocalTime start;
    int64_t advance_ms;
    const char* expected;
  };
  // 1234 ms show as 1 second and 23 hundredths, with the last 4 ms not visible. The leap year rows
  // differ on purpose: 1996 has a 29 February, 1900 has none, and 2000 has one, so 366 days after
  // 31 December 1999 is 31 December 2000.
  const Case cases[] = {
      {{1993, 3, 15, 9, 30, 0, 0}, 0, "1993-03-15 09:30:00.00"},
      {{1993, 3, 15, 9, 30, 0, 0}, 1234, "1993-03-15 09:30:01.23"},
      {{1993, 3, 15, 23, 59, 59, 50}, 500, "1993-03-16 00:00:00.00"},
      {{1993, 12, 31, 23, 0, 0, 0}, 3'600'000, "1994-01-01 00:00:00.00"},
      {{1996, 2, 28, 12, 0, 0, 0}, 86'400'000, "1996-02-29 12:00:00.00"},
      {{1900, 2, 28, 12, 0, 0, 0}, 86'400'000, "1900-03-01 12:00:00.00"},
      {{1999, 12, 31, 0, 0, 0, 0}, 366LL * 86'400'000, "2000-12-31 00:00:00.00"},
  };
  for (const Case& c : cases) {
    VirtualClock clock(c.start);
    clock.advance_ms(c.advance_ms);
    EXPECT_EQ(show(clock.now()), c.expected) << show(c.start) << " + " << c.advance_ms;
  }
}

TEST(VirtualClockTest, WaitsAdvanceItAndNegativeWaitsDoNot) {
  VirtualClock clock({1993, 3, 15, 9, 0, 0, 0});
  clock.sleep_ms(3000);
  // Taken as a step back, this would leave 2950 ticks.
  clock.sleep_ms(-50);
  EXPECT_EQ(clock.ticks_ms(), 3000);
  EXPECT_EQ(clock.now().second, 3);
}

TEST(SystemClockTest, GivesAPlausibleNowAndMonotonicTicks) {
  SystemClock clock;
  LocalTime t = clock.now();
  EXPECT_GE(t.year, 2020);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.centisecond >= 0 && t.centisecond < 100);
  int64_t a = clock.ticks_ms();
  clock.sleep_ms(5);
  // Only a lower bound is checked, as a sleep may last longer than asked.
  EXPECT_GE(clock.ticks_ms() - a, 5);
}

}  // namespace
}  // namespace kova
