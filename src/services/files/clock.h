// Time as the program sees it. Every wait goes through the clock, so tests can run a
// virtual one that advances instantly.
#pragma once

#include <cstdint>

namespace kova {

struct LocalTime {
  int year = 0, month = 0, day = 0;      // calendar date
  int hour = 0, minute = 0, second = 0;  // 24-hour
  int centisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
  // Monotonic milliseconds, for measuring waits.
  virtual int64_t ticks_ms() = 0;
  // Waits; the real clock sleeps, a test clock advances.
  virtual void sleep_ms(int64_t ms) = 0;
};

class SystemClock : public Clock {
 public:
  LocalTime now() override;
  int64_t ticks_ms() override;
  void sleep_ms(int64_t ms) override;
};

// A clock that starts at a given moment and moves only when waited on or advanced.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(LocalTime start);
  LocalTime now() override;
  int64_t ticks_ms() override { return ms_; }
  void sleep_ms(int64_t ms) override {
    if (ms > 0) ms_ += ms;
  }
  void advance_ms(int64_t ms) { sleep_ms(ms); }

 private:
  LocalTime start_;
  int64_t ms_ = 0;
};

}  // namespace kova
