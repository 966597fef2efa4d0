// What a clerk sees while the program works without waiting for a key, and a start
// that cannot succeed: kovalog runs in tmux at 80 x 25 and the pane is read while it
// builds the indexes of a large detail table, and while it meets a damaged table at
// every start. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pane_fixture.h"
#include "support/dbf_bytes.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

// For a program that is stopped and resumed from outside: its process number first.
constexpr const char* kPidScript =
    "echo $$ > KOVA.PID\n"
    "exec \"$1\"\n";

// A detail table of `count` lines in the layout the program creates, laid out by hand.
std::string logdet_bytes(uint32_t count) {
  struct Field {
    const char* name;
    char type;
    int len, dec;
  };
  const Field fields[] = {{"LOG", 'C', 12, 0},    {"ITEM", 'C', 12, 0},    {"DESC", 'C', 30, 0},
                          {"QTY", 'N', 7, 0},     {"DESC2", 'C', 30, 0},   {"PRICE", 'N', 10, 2},
                          {"COST", 'N', 10, 2},   {"WEIGHT", 'N', 10, 3},  {"TAXABLE", 'L', 1, 0},
                          {"INVOICE", 'N', 6, 0}, {"CUSTOMER", 'N', 6, 0}, {"DATE", 'D', 8, 0},
                          {"CLASS", 'C', 3, 0}};
  unsigned record_len = 1;
  for (const Field& f : fields) record_len += static_cast<unsigned>(f.len);
  const unsigned header_len = 32 + 32 * (sizeof fields / sizeof fields[0]) + 1;
  std::string out;
  out += '\x03';
  out += std::string("\x7E\x0C\x19", 3);  // last changed 25 December 2026
  out += test::le32(count) + test::le16(header_len) + test::le16(record_len) + std::string(20, '\0');
  for (const Field& f : fields) out += test::descriptor(f.name, f.type, f.len, f.dec);
  out += '\r';
  out.reserve(out.size() + static_cast<size_t>(count) * record_len + 1);
  char line[256];
  for (uint32_t i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, " %-12u%-12s%-30s%7d%-30s%10s%10s%10s%c%6d%6d%8s%3s", 100000 + i / 3,
                  ("IT" + std::to_string(i % 977)).c_str(), ("LINE " + std::to_string(i)).c_str(), 1, "", "10.00",
                  "5.00", "1.000", 'F', 1, 1, "20261225", "SHP");
    out.append(line, record_len);
  }
  out += '\x1A';
  return out;
}

class KovalogWorkTty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  }
  test::TempDir dir;
};

// A slow machine: the program runs under a millisecond at a time and is stopped for
// longer than the terminal's pace in between, while the pane is read. Ends (leaving
// it running) once `done` holds.
void run_slowly(pid_t pid, double seconds, const std::function<bool()>& done) {
  within(seconds, [&] {
    kill(pid, SIGCONT);
    std::this_thread::sleep_for(std::chrono::microseconds(700));
    kill(pid, SIGSTOP);
    const auto stopped = std::chrono::steady_clock::now();
    const bool finished = done();
    std::this_thread::sleep_until(stopped + std::chrono::milliseconds(50));
    return finished;
  });
  kill(pid, SIGCONT);
}

// A first start beside a large detail table without indexes: while its four indexes
// are built, the pane shows the group's message, the progress box and a bar that
// fills, though the program waits for no key all that time. The machine is made slow
// so that the builds last long enough to be watched.
TEST_F(KovalogWorkTty, LargeDetailTableShowsMessageBoxAndBarWhileItsIndexesAreBuilt) {
  constexpr uint32_t kLines = 400000;
  dir.write("LOGDET.DBF", logdet_bytes(kLines));
  ProgramPane t("work-tty");
  t.start(dir, KOVA_LOG_PROGRAM, kPidScript);
  pid_t pid = 0;
  ASSERT_TRUE(within(5, [&] {
    pid = static_cast<pid_t>(std::atoi(test::TempDir::read(dir.file("KOVA.PID")).c_str()));
    return pid > 0;
  }));

  // Per index file, the bar lengths seen while it was built, in the order seen.
  std::map<std::string, std::vector<size_t>> bars;
  std::set<std::string> messages;
  bool box_right = true;
  run_slowly(pid, 60, [&] {
    const std::vector<std::string> r = t.rows();
    const std::string index = columns(r[11], 39, 12);
    if (index.rfind("LOGD", 0) == 0) {
      box_right = box_right && columns(r[10], 20, 29) == "    Database Name: LOGDET.DBF" &&
                  columns(r[12], 20, 26) == "Number of Records: 400,000";
      const std::vector<std::string> bar = cells(r[14]);
      size_t blocks = 0;
      for (size_t c = 21; c < 71 && c < bar.size() && bar[c] == "█"; ++c) ++blocks;
      bars[index.substr(0, index.find(' '))].push_back(blocks);
      messages.insert(r[24].substr(0, r[24].find_last_not_of(' ') + 1));
    }
    return r[14].find("Enter Your Name:") != std::string::npos ||
           r[24].find("Browse, View, Edit, and Maintain the Shipping Log") != std::string::npos;
  });

  EXPECT_TRUE(box_right) << t.pane();
  EXPECT_EQ(messages, std::set<std::string>{"Making/Reindexing the LOG Detail (LOGDET.DBF) Indexes"});
  // The bar was on the pane during the builds and only grew. (A build of this size
  // fills its bar in a few milliseconds even here; the growth frame by frame at the
  // terminal's pace is shown on the headless terminal, where the work's time is the
  // test's to give.)
  bool bar_seen = false;
  std::string seen_text;
  for (const auto& [index, seen] : bars) {
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << index;
    for (size_t n : seen) bar_seen = bar_seen || n > 0;
    seen_text += index + ":";
    for (size_t n : seen) seen_text += " " + std::to_string(n);
    seen_text += "\n";
  }
  EXPECT_TRUE(bar_seen) << seen_text;
}

// A log header table cut to nothing: the set-up breaks off with the error, recovers,
// meets the same error again and ends, with the error on the shell's terminal, two
// lines in the error file and a failing exit code, instead of going round for ever.
TEST_F(KovalogWorkTty, StartThatCannotSucceedEndsWithTheErrorOnTheTerminal) {
  dir.write("LOGHEAD.DBF", "");
  ProgramPane t("work-tty");
  t.start(dir, KOVA_LOG_PROGRAM);
  bool recovered = false;
  int code = -1;
  ASSERT_TRUE(within(60, [&] {
    const std::string p = t.pane();
    recovered = recovered || p.find("An Error has occurred...") != std::string::npos;
    if (p.find("EXIT=") != std::string::npos) return true;
    if (p.find("Press any key to continue") != std::string::npos) t.send("Space");
    return false;
  })) << t.pane();
  code = shown_exit_code([&] { return t.pane(); }, 1);
  EXPECT_EQ(code, 1) << t.pane();
  EXPECT_TRUE(recovered);
  const std::string error = "Proc USE_NET line 0, open error LOGHEAD.DBF (0): not a table: shorter than a table header";
  EXPECT_NE(t.pane().find("kovalog: the start cannot succeed: " + error.substr(0, 30)), std::string::npos) << t.pane();
  const std::string log = test::TempDir::read(dir.file("KOVAERR.TXT"));
  size_t lines = 0;
  for (size_t at = log.find(error); at != std::string::npos; at = log.find(error, at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << log;
}

}  // namespace
}  // namespace kova
