// A progress line on standard error while kovadb works through a large table: what
// it does, a percentage and a rate, redrawn a few times a second and erased at the
// end. Shown only when standard error is a terminal and quiet was not asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace kova::tools {

class ProgressLine {
 public:
  using Now = std::function<std::chrono::steady_clock::time_point()>;
  // `unit` names what is counted ("records", "bytes"). `shown` false: nothing is ever
  // written.
  ProgressLine(std::ostream& err, bool shown, std::string what, std::string unit, Now now = {});
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `done` of `total` so far. Cheap enough to call once per record: the clock is read
  // only every so many calls.
  void update(uint64_t done, uint64_t total) {
    if (!shown_ || (++calls_ % kCallsPerLook != 0 && done < total)) return;
    look(done, total);
  }
  // Erases the line (also done at the end of its life).
  void finish();

 private:
  static constexpr uint64_t kCallsPerLook = 4096;
  void look(uint64_t done, uint64_t total);
  std::ostream& err_;
  bool shown_;
  std::string what_, unit_;
  Now now_;
  std::chrono::steady_clock::time_point start_, last_draw_;
  uint64_t calls_ = 0;
  bool drawn_ = false;
};

// Whether this run shows progress lines: standard error is a terminal and neither
// --quiet nor KOVADB_QUIET asked for silence.
bool progress_wanted(std::ostream& err);

}  // namespace kova::tools
