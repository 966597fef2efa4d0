// TONE on a terminal.
#include "services/print/tone.h"

#include <algorithm>
#include <cmath>

#include "services/screen/terminal.h"

namespace kova {

void ToneLog::add(ToneRecord r) {
  if (recent_.size() == kKept) recent_.pop_front();
  recent_.push_back(r);
  ++total_;
}

void Tone::tone(double frequency, double ticks) {
  if (!std::isfinite(ticks)) ticks = 0;
  if (!std::isfinite(frequency)) frequency = 0;
  ticks = std::clamp(ticks, 0.0, 65535.0);
  auto duration_ms = static_cast<int64_t>(std::llround(ticks * 1000.0 / 18.2));
  log_.add({frequency, duration_ms});
  if (frequency > 0 && duration_ms > 0) terminal_.bell();
  if (duration_ms > 0) terminal_.present();  // what the tone goes with is seen meanwhile
  clock_.sleep_ms(duration_ms);
}

}  // namespace kova
