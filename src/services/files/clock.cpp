// The host clock and the virtual clock of tests.
#include "services/files/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace kova {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
int64_t days_from_civil(int64_t y, int m, int d) {
  // Counts years from March, so January and February belong to the year before and the leap day
  // comes last.
  y -= m <= 2;
  // Adjusted to round down for negative years, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Gives the days before the month without a table: March is 0, April (153 + 2) / 5 = 31, May
  // (306 + 2) / 5 = 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1970, era is 4, yoe 369 and doy 306, so doe is 135080 and 584388 + 135080 -
  // 719468 gives 0.
  return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days already passed before dividing by 365: doe 135080 gives (135080 - 92 +
  // 3 - 0) / 365 = 369.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Needs the month set just above: January and February go back to the following calendar year.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Rounds down where plain division rounds toward zero: -1 over 1000 is -1, not 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

LocalTime SystemClock::now() {
  using namespace std::chrono;
  // Read once, so the seconds and the hundredths belong to the same moment.
  const auto t = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.centisecond = static_cast<int>((ms < 0 ? ms + 1000 : ms) / 10);
  return lt;
}

int64_t SystemClock::ticks_ms() {
  using namespace std::chrono;
  // The steady clock is unaffected by changes to the system time; only differences between its
  // readings mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleep_ms(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

VirtualClock::VirtualClock(LocalTime start) : start_(start) {}

LocalTime VirtualClock::now() {
  constexpr int64_t kMsPerDay = 86'400'000;
  const int64_t start_ms =
      ((start_.hour * 60LL + start_.minute) * 60 + start_.second) * 1000 + start_.centisecond * 10LL;
  const int64_t total = start_ms + ms_;
  // From 23:59:59.50, 700 ms later the total is 86400200, which is one day and 200 ms: the next
  // date at 00:00:00.20.
  const int64_t day_shift = floor_div(total, kMsPerDay);
  const int64_t in_day = total - day_shift * kMsPerDay;
  LocalTime lt;
  civil_from_days(days_from_civil(start_.year, start_.month, start_.day) + day_shift, lt.year, lt.month, lt.day);
  lt.hour = static_cast<int>(in_day / 3'600'000);
  lt.minute = static_cast<int>(in_day / 60'000 % 60);
  lt.second = static_cast<int>(in_day / 1000 % 60);
  lt.centisecond = static_cast<int>(in_day % 1000 / 10);
  return lt;
}

}  // namespace kova
