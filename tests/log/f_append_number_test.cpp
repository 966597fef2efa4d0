// The highest log number read from LOGHEAD.NTX's text keys, checked against the value
// of every key worked out one by one: mixed lengths, leads, letters, dense and random;
// past 16,384 keys, read in a few page reads, and never a number a key holds plus one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dbchose_fixture.h"
#include "log/f_append.h"
#include "services/runtime/runtime.h"
#include "support/session/session.h"

namespace kova::test {
namespace {

// The number a LOG text stands for, worked out on its own: blanks, then digits.
double value_by_hand(const std::string& log) {
  size_t i = log.find_first_not_of(' ');
  double value = 0;
  for (; i < log.size() && log[i] >= '0' && log[i] <= '9'; ++i) value = value * 10 + (log[i] - '0');
  return value;
}

double brute_force(const std::vector<std::string>& logs) {
  double best = 0;
  for (const std::string& log : logs) best = std::max(best, value_by_hand(log));
  return best;
}

// LOGHEAD with the given LOG texts, open on an index of LOG.
double highest_of(const std::vector<std::string>& logs) {
  Session s;
  std::vector<Session::Row> rows;
  for (const std::string& log : logs) rows.push_back({Value::chr(log)});
  s.make_table("LOGHEAD.DBF", {{"LOG", 'C', 12, 0}}, rows);
  s.use("LOGHEAD.DBF");
  s.rt().db.current().index_on("LOG", s.dir().file("LOGHEAD.NTX"), false);
  return s.rt().db.current().highest_number("LOG");
}

struct KeySet {
  const char* what;
  std::vector<std::string> logs;
};

std::vector<std::string> run_of(int from, int to) {
  std::vector<std::string> logs;
  for (int n = from; n <= to; ++n) logs.push_back(std::to_string(n));
  return logs;
}

TEST(HighestLogNumber, MatchesTheValueOfEveryKey) {
  const std::vector<KeySet> sets = {
      {"one key", {"7"}},
      {"9 sorts after 10 and 100", {"9", "10", "100"}},
      {"99 after 100", {"99", "100", "1"}},
      {"every length 1 to 12",
       {"1", "22", "333", "4444", "55555", "666666", "7777777", "88888888", "999999999", "1000000000", "11111111111",
        "100000000000"}},
      {"the widest with gaps below", {"9", "900", "12", "123456789012", "999999999999", "5"}},
      {"gaps in a run", {"1", "2", "4", "8", "16", "32", "64", "128", "256"}},
      {"leading zeros", {"0099", "100", "5"}},
      {"leading zeros, the highest", {"0099", "98", "5"}},
      {"leading zeros make no longer number", {"000000000009", "10"}},
      {"a leading blank", {" 42", "43", "9"}},
      {"a leading blank, the highest", {" 42", "41", "9"}},
      {"letters after digits", {"12AB", "11", "9Z"}},
      {"a letter key sorts last", {"ABC", "123", "99"}},
      {"only letters and blanks", {"ABC", "", "X9"}},
      {"digits, a blank, more", {"12 345", "99"}},
      {"zero alone", {"0", "00", ""}},
      {"blank keys of new records", {"", "", "15", ""}},
      {"dense four digits, past the seek budget", run_of(1000, 2999)},
      {"dense with one longer number inside",
       [] {
         std::vector<std::string> logs = run_of(1000, 2999);
         logs.push_back("15000");
         return logs;
       }()},
  };
  for (const KeySet& set : sets) {
    EXPECT_EQ(highest_of(set.logs), brute_force(set.logs)) << set.what;
  }
}

TEST(HighestLogNumber, EmptyTableHasNone) { EXPECT_EQ(highest_of({}), 0); }

TEST(HighestLogNumber, RandomKeysMatchBruteForce) {
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> length(1, 12), digit(0, 9), kind(0, 19);
  std::vector<std::string> logs;
  for (int n = 0; n < 5000; ++n) {
    const int k = kind(rng);
    // A leading blank, leading zeros, or neither.
    std::string log(k == 0 ? 1 : k == 1 ? 2 : 0, k == 0 ? ' ' : '0');
    const int len = length(rng);
    for (int i = 0; i < len && log.size() < 12; ++i) log += static_cast<char>('0' + digit(rng));
    if (k == 2 && log.size() < 12) log += 'A';  // letters after the digits
    if (k == 3) log = "NEW";
    logs.push_back(log);
  }
  EXPECT_EQ(highest_of(logs), brute_force(logs));
  // The same keys without the widest numbers, so that shorter lengths decide.
  std::vector<std::string> shorter;
  for (const std::string& log : logs)
    if (value_by_hand(log) < 1e7) shorter.push_back(log);
  EXPECT_EQ(highest_of(shorter), brute_force(shorter));
}

// Past 16,384 keys the highest is the end of the run that the last key beginning with
// a digit starts: the numbers a log gives, one more each time, across lengths too.
struct LargeSet {
  const char* what;
  std::vector<std::string> logs;
  double highest;
};

std::vector<std::string> with(std::vector<std::string> logs, const std::vector<std::string>& more) {
  logs.insert(logs.end(), more.begin(), more.end());
  return logs;
}

std::vector<std::string> every_second(int from, int to) {
  std::vector<std::string> logs;
  for (int n = from; n <= to; n += 2) logs.push_back(std::to_string(n));
  return logs;
}

TEST(HighestLogNumber, LargeIndexFollowsTheRunOfNumbers) {
  const std::vector<LargeSet> sets = {
      {"1 to 20000: 9999 sorts last", run_of(1, 20000), 20000},
      {"nine digits to ten", run_of(999990000, 1000010000), 1000010000},
      {"one length with gaps", every_second(100000, 139998), 139998},
      {"new records' blank keys and letters", with(run_of(5, 17000), {"", "", "NEW", "X1"}), 17000},
      {"no digits at all", std::vector<std::string>(17000, "NEW"), 0},
  };
  for (const LargeSet& set : sets) EXPECT_EQ(highest_of(set.logs), set.highest) << set.what;
}

// A number far from the run is not found (telling would mean reading every key), but
// the number given is one a key holds and the one after it is one no key holds.
TEST(HighestLogNumber, LargeIndexNeverGivesAHeldNumber) {
  const std::vector<std::string> logs = with(run_of(1, 20000), {"20002", "20004", "987654"});
  const auto held = [&](double n) {
    return std::count(logs.begin(), logs.end(), std::to_string(static_cast<long>(n))) > 0;
  };
  const double highest = highest_of(logs);
  EXPECT_GE(highest, 20000);
  EXPECT_TRUE(held(highest)) << highest;
  EXPECT_FALSE(held(highest + 1)) << highest;
}

// Another station appends the next number while ours is open on the index: the next
// query (under the append's file lock, as Ctrl-N asks it) counts it.
TEST(HighestLogNumber, LargeIndexSeesAnotherStationsAppend) {
  Session s;
  std::vector<Session::Row> rows;
  for (const std::string& log : run_of(1, 17000)) rows.push_back({Value::chr(log)});
  s.make_table("LOGHEAD.DBF", {{"LOG", 'C', 12, 0}}, rows);
  s.use("LOGHEAD.DBF");
  s.rt().db.current().index_on("LOG", s.dir().file("LOGHEAD.NTX"), false);
  table::Area& mine = s.rt().db.current();
  ASSERT_EQ(mine.highest_number("LOG"), 17000);

  OtherStation other(s);
  table::Workspace& theirs = other.ws;
  table::UseOptions o;
  o.indexes = {s.dir().file("LOGHEAD.NTX")};
  ASSERT_TRUE(theirs.use(s.dir().file("LOGHEAD.DBF"), o));
  ASSERT_TRUE(theirs.current().flock());
  ASSERT_TRUE(theirs.current().append_blank());
  theirs.current().replace("LOG", Value::chr("17001"));
  theirs.current().unlock();

  ASSERT_TRUE(mine.flock());
  EXPECT_EQ(mine.highest_number("LOG"), 17001);
  mine.unlock();
}

}  // namespace
}  // namespace kova::test
