// The error file shared by stations: two processes logging at once keep every line
// whole, with and without the emptying past the size limit.
#include "errors/error_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "services/files/clock.h"
#include "services/files/fault_io.h"
#include "services/files/posix_io.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

// The time is fixed and the station and number make every line different, so a test can work out
// the exact set of lines the file should hold.
std::string station_line(int station, int n) {
  return errors::error_log_line({2024, 3, 15, 14, 5, 9, 0}, "Proc STATION" + std::to_string(station) +
                                                                " line 0, lock required " + std::to_string(n));
}

// Starts the stations together (each waits for a byte on the pipe) and waits for them.
void run_stations(const std::string& path, int lines_each, uint64_t limit) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> pids;
  for (int station = 1; station <= 2; ++station) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // With its own copy of the write end closed, a station does not keep the pipe open for
      // itself and can see end of file if the parent goes away.
      close(go[1]);
      char b;
      if (read(go[0], &b, 1) != 1) _exit(2);
      // File access and clock are made after the fork, so each station has its own, as separate
      // programs would.
      auto fs = io::make_posix_io();
      SystemClock clock;
      int failed = 0;
      for (int n = 0; n < lines_each; ++n)
        if (errors::append_error_line(*fs, clock, path, station_line(station, n), limit) == errors::LogWrite::Failed)
          ++failed;
      // The exit code is how the child reports: 0 for no failed write, 1 for at least one, 2 when
      // the starting byte did not come. _exit leaves without running the test program's own exit
      // handlers or flushing its copied buffers.
      _exit(failed == 0 ? 0 : 1);
    }
    pids.push_back(pid);
  }
  close(go[0]);
  // One byte for each station, sent after both have been started; each reads a single byte.
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  close(go[1]);
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// Splits at CR LF and puts the ending back, so the pieces compare directly with station_line.
// Bytes after the last ending mean a line was cut; an empty file gives no lines and passes.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start) + "\r\n");
  EXPECT_EQ(start, bytes.size()) << "a line without its end";
  return lines;
}

TEST(ErrorLog, TwoStationsLoggingAtOnceKeepEveryLineWhole) {
  TempDir dir;
  const std::string path = dir.file("KOVAERR.TXT");
  constexpr int kLines = 1500;
  // The largest possible limit keeps the emptying out of this test, so all 3000 lines must be
  // there.
  run_stations(path, kLines, UINT64_MAX);
  std::set<std::string> expected;
  for (int station = 1; station <= 2; ++station)
    for (int n = 0; n < kLines; ++n) expected.insert(station_line(station, n));
  const std::vector<std::string> got = lines_of(TempDir::read(path));
  // The count catches a line written twice, which the set below would hide. The set in turn
  // ignores the order in which the stations took turns.
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);
}

TEST(ErrorLog, EmptyingWhileAnotherStationWritesKeepsWholeLines) {
  TempDir dir;
  const std::string path = dir.file("KOVAERR.TXT");
  run_stations(path, 1500, errors::kErrorLogLimit);
  const std::string bytes = TempDir::read(path);
  // The file may pass the limit by the line that was being added. Number 1499 has four digits, so
  // this line is as long as any the stations write.
  EXPECT_LE(bytes.size(), errors::kErrorLogLimit + station_line(2, 1499).size());
  std::set<std::string> valid;
  for (int station = 1; station <= 2; ++station)
    for (int n = 0; n < 1500; ++n) valid.insert(station_line(station, n));
  // Emptying throws earlier lines away, so which ones remain is not fixed; what remains must be
  // whole.
  for (const std::string& line : lines_of(bytes)) EXPECT_TRUE(valid.count(line)) << line;
}

// A share without locking (ENOLCK) gets its line at once: no waiting for a lock that
// can never be had, and no line lost.
TEST(ErrorLog, AShareWithoutLocksStillGetsTheLineAtOnce) {
  TempDir dir;
  const std::string path = dir.file("KOVAERR.TXT");
  auto real = io::make_posix_io();
  io::FaultIO nolocks(*real);
  // Counting lock operations alone makes the fault strike at the lock and not at the open or the
  // write.
  nolocks.count_only(io::kOpLock);
  nolocks.fail_at(1, ENOLCK, true);
  VirtualClock clock{LocalTime{2024, 3, 15, 14, 5, 9, 0}};
  const std::string line = station_line(1, 1);
  EXPECT_EQ(errors::append_error_line(nolocks, clock, path, line, UINT64_MAX), errors::LogWrite::Appended);
  EXPECT_EQ(errors::append_error_line(nolocks, clock, path, line, UINT64_MAX), errors::LogWrite::Appended);
  EXPECT_EQ(TempDir::read(path), line + line);
  // The virtual clock has not moved, so no time was spent waiting between tries.
  EXPECT_EQ(clock.ticks_ms(), 0);
}

}  // namespace
}  // namespace kova::test
