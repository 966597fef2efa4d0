// The highest log number read from LOGHEAD.NTX's text keys, checked against the value
// of every key worked out one by one: mixed lengths, leads, letters, dense and random.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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
  return highest_number(s.rt().db.current(), "LOG");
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
      {"every length 1 to 12", {"1", "22", "333", "4444", "55555", "666666", "7777777", "88888888",
                                "999999999", "1000000000", "11111111111", "100000000000"}},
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
      {"dense with one longer number inside", [] {
         std::vector<std::string> logs = run_of(1000, 2999);
         logs.push_back("15000");
         return logs;
       }()},
  };
  for (const KeySet& set : sets) {
    EXPECT_EQ(highest_of(set.logs), brute_force(set.logs)) << set.what;
  }
}

TEST(HighestLogNumber, EmptyTableHasNone) {
  EXPECT_EQ(highest_of({}), 0);
}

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
    if (k == 2 && log.size() < 12) log += 'A';    // letters after the digits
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

}  // namespace
}  // namespace kova::test
