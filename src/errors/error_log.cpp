// Writing the error file and CONFIG.SYS through the file seam.
#include "errors/error_log.h"

#include <cerrno>
#include <cstdio>

#include "services/files/file_bytes.h"
#include "services/value/date.h"

namespace kova::errors {

namespace {

// One byte far past any text the log can hold: locking it never stops a reader.
constexpr uint64_t kLogLockByte = uint64_t{1} << 40;
// With a 10 ms pause after each refused try, 200 tries wait about 2 seconds in all.
constexpr int kLockAttempts = 200;
constexpr int64_t kLockPauseMs = 10;

// Closes the handle on every way out.
struct OpenFile {
  io::FileIO& fs;
  io::Handle h = io::kNoHandle;
  ~OpenFile() {
    if (h != io::kNoHandle) (void)fs.close(h);
  }
};

bool take_log_lock(io::FileIO& fs, Clock& clock, io::Handle h) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    io::Status st = fs.lock(h, kLogLockByte, 1, io::LockKind::Write);
    if (st.ok()) return true;
    // POSIX allows either code for a lock that another process holds, so both mean wait and try
    // again.
    if (st.err != EAGAIN && st.err != EACCES) return false;  // no locks here: write anyway
    clock.sleep_ms(kLockPauseMs);
  }
  return false;
}

}  // namespace

std::string error_log_line(const LocalTime& when, std::string_view text) {
  char time[16];
  // The remainders keep each part to two digits, so "14:05:09" and its end mark fit the buffer.
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", when.hour % 100, when.minute % 100, when.second % 100);
  std::string line =
      "Date: " + date::dtoc(date::from_ymd(when.year, when.month, when.day)) + " Time: " + time + " ** Error: ";
  line.append(text);
  line += "\r\n";
  return line;
}

// Matches from the marker through the CR LF, so a text that is only the beginning of a logged one
// is not found.
bool error_logged(io::FileIO& fs, const std::string& host_path, std::string_view text) {
  std::string log;
  if (!files::read_file(fs, host_path, log, 16 * kErrorLogLimit).ok()) return false;
  std::string line = " ** Error: ";
  line.append(text);
  line += "\r\n";
  return log.find(line) != std::string::npos;
}

LogWrite append_error_line(io::FileIO& fs, Clock& clock, const std::string& host_path, std::string_view line,
                           uint64_t limit) {
  OpenFile file{fs};
  if (!fs.open(host_path, io::kWrite | io::kCreate, file.h).ok()) {
    // Keeps the destructor from closing a handle that was never opened.
    file.h = io::kNoHandle;
    return LogWrite::Failed;
  }
  const bool locked = take_log_lock(fs, clock, file.h);
  LogWrite result = LogWrite::Appended;
  uint64_t end = 0;
  if (!fs.size(file.h, end).ok()) result = LogWrite::Failed;
  // A log of exactly 32000 bytes still grows; one of 32001 is emptied first.
  if (result != LogWrite::Failed && end > limit) {
    if (fs.truncate(file.h, 0).ok()) {
      // Without this the line would land at the old end and leave a gap before it.
      end = 0;
      result = LogWrite::EmptiedFirst;
    } else {
      result = LogWrite::Failed;
    }
  }
  // After a failed size call end is still 0, and writing there would overwrite the oldest lines.
  if (result != LogWrite::Failed && !fs.write_at(file.h, line.data(), line.size(), end).ok()) result = LogWrite::Failed;
  if (locked) (void)fs.unlock(file.h, kLogLockByte, 1);
  return result;
}

bool create_config_sys(io::FileIO& fs, const std::string& host_path) {
  OpenFile file{fs};
  // The exclusive flag makes the test for an existing file and the creation one step, so two
  // stations cannot both succeed.
  if (!fs.open(host_path, io::kWrite | io::kCreate | io::kExclusiveNew, file.h).ok()) {
    file.h = io::kNoHandle;
    return false;
  }
  static constexpr std::string_view kLines = "BUFFERS=10\r\nFILES=99\r\n";
  return fs.write_at(file.h, kLines.data(), kLines.size(), 0).ok();
}

}  // namespace kova::errors
