// TONE(frequency, ticks): a terminal has only its bell, so each call rings it once,
// waits the tone's length on the clock, and is recorded for anyone who checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "services/files/clock.h"

namespace kova {

class Terminal;

struct ToneRecord {
  double frequency = 0;     // hertz, as asked
  int64_t duration_ms = 0;  // ticks of 1/18.2 s, in milliseconds
  bool operator==(const ToneRecord&) const = default;
};

// The latest tones, oldest first; it keeps a bounded number so a long session does
// not grow it without end, and counts them all.
class ToneLog {
 public:
  static constexpr size_t kKept = 256;
  void add(ToneRecord r);
  const std::deque<ToneRecord>& recent() const { return recent_; }
  int64_t total() const { return total_; }
  void clear() {
    recent_.clear();
    total_ = 0;
  }

 private:
  std::deque<ToneRecord> recent_;
  int64_t total_ = 0;
};

class Tone {
 public:
  Tone(Terminal& terminal, Clock& clock) : terminal_(terminal), clock_(clock) {}

  // Rings the bell at most once (not for a silent tone: no frequency or no length),
  // records the call and waits ticks/18.2 seconds. Ticks are taken from 0 to 65535,
  // the range of the PC's tick count.
  void tone(double frequency, double ticks);
  const ToneLog& log() const { return log_; }
  ToneLog& log() { return log_; }

 private:
  Terminal& terminal_;
  Clock& clock_;
  ToneLog log_;
};

}  // namespace kova
