// The progress line of kovadb's long commands.
#include "kovadb_progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace kova::tools {
namespace {

// Least time between two draws; a look at done >= total draws whatever the gap.
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

// The blank before the unit is part of each format: 2500 "records" gives "2.5 krecords/s", 40
// gives "40 records/s".
std::string with_unit(double rate, const std::string& unit) {
  char buf[64];
  if (rate >= 1e6)
    std::snprintf(buf, sizeof buf, "%.1f M", rate / 1e6);
  else if (rate >= 1e3)
    std::snprintf(buf, sizeof buf, "%.1f k", rate / 1e3);
  else
    std::snprintf(buf, sizeof buf, "%.0f ", rate);
  return std::string(buf) + unit + "/s";
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, bool shown, std::string what, std::string unit, Now now)
    : err_(err), shown_(shown), what_(std::move(what)), unit_(std::move(unit)), now_(std::move(now)) {
  if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
  // With equal times here, the first draw waits 200 ms unless the work ends sooner. A line not
  // shown needs no times, since update() returns before look().
  if (shown_) start_ = last_draw_ = now_();
}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::look(uint64_t done, uint64_t total) {
  const auto t = now_();
  if (done < total && t - last_draw_ < kRedrawEvery) return;
  last_draw_ = t;
  const double seconds = std::chrono::duration<double>(t - start_).count();
  // An empty total counts as finished, which also avoids dividing by zero. The division rounds
  // down: 999 of 1000 is 99%.
  const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
  // Back to the first column and erase to the line's end, so that a shorter text leaves nothing of
  // a longer one.
  err_ << "\r\033[K" << what_ << ": " << percent << "% (" << done << " of " << total << " " << unit_;
  if (seconds > 0) err_ << ", " << with_unit(static_cast<double>(done) / seconds, unit_);
  err_ << ")" << std::flush;
  drawn_ = true;
}

void ProgressLine::finish() {
  // Makes a second call harmless, as when the destructor follows an explicit finish().
  if (!drawn_) return;
  err_ << "\r\033[K" << std::flush;
  drawn_ = false;
}

bool progress_wanted(std::ostream& err) {
  // The terminal test is on the descriptor behind std::cerr, so it says nothing about another
  // stream.
  if (&err != &std::cerr || !::isatty(STDERR_FILENO)) return false;
  const char* quiet = std::getenv("KOVADB_QUIET");
  // Unset, empty or starting with 0 leaves the line on; any other value silences it.
  return quiet == nullptr || *quiet == '\0' || *quiet == '0';
}

}  // namespace kova::tools
