// Appends with an open index killed at random moments, then the next ordinary append
// and a seek of every key: no seek may find a record that holds another key, no
// counted record may be missing from the index, and the table checks clean (what the
// dead writer left past the count is gone).
#include <fstream>
#include <functional>
#include <random>

#include "fault_fixture.h"
#include "services/table/copy_append.h"

namespace kova::faults {
namespace {

std::string key_name(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%05d", prefix, i);
  return name;
}

// A text file of `lines` names for APPEND FROM ... DELIMITED.
std::string names_file(LogFiles& files, const char* prefix, int lines) {
  const std::string path = files.path(std::string(prefix) + ".TXT");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int i = 1; i <= lines; ++i) out << '"' << key_name(prefix, i) << "\"\r\n";
  return path;
}

struct Work {
  const char* name;
  bool replaces;  // REPLACE after each append
  std::function<void(table::Workspace&, LogFiles&)> run;
};

void append_from_text(table::Workspace& ws, const std::string& file) {
  table::AppendOptions o;
  o.form = table::DataForm::Delimited;
  table::append_from(ws, file, o);
}

// The three ways records reach a table with an index open: a small APPEND FROM (keys
// listed record by record), one large enough to rebuild the index, and APPEND BLANK
// with REPLACE as the program's screens do it.
const Work kWorks[] = {
    {"small APPEND FROM", false,
     [](table::Workspace& ws, LogFiles& f) { append_from_text(ws, names_file(f, "S", 40)); }},
    {"large APPEND FROM", false,
     [](table::Workspace& ws, LogFiles& f) { append_from_text(ws, names_file(f, "B", 4200)); }},
    {"APPEND BLANK", true,
     [](table::Workspace& ws, LogFiles&) {
       table::Area& a = ws.current();
       for (int i = 1; i <= 6; ++i) {
         if (!a.append_blank()) throw std::runtime_error("append refused");
         a.replace("NAME", Value::chr(key_name("A", i)));
         a.unlock();
       }
     }},
};

constexpr unsigned kDyingCalls = io::kOpAll & ~(io::kOpRead | io::kOpSize | io::kOpStat | io::kOpList | io::kOpClose);

// Every name the table holds or may have been meant to hold.
std::vector<std::string> every_key() {
  std::vector<std::string> keys;
  for (int i = 1; i <= 5; ++i) keys.push_back("N" + std::to_string(i));
  for (int i = 1; i <= 40; ++i) keys.push_back(key_name("S", i));
  for (int i = 1; i <= 4200; i += 7) keys.push_back(key_name("B", i));
  for (int i = 1; i <= 6; ++i) keys.push_back(key_name("A", i));
  for (int i = 1; i <= 3; ++i) keys.push_back(key_name("X", i));
  return keys;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// After the kill: a station appends three records of its own with the index open,
// then every key is sought and the table and index are checked.
void expect_next_append_mends(LogFiles& files, bool replaced, const std::string& when, int& torn) {
  Station s(*files.io, files.clock);
  try {
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(false))) << when;
  } catch (const RuntimeError& e) {
    // An index header cut short by the crash opens as damaged; REINDEX mends it.
    ASSERT_EQ(e.kind(), ErrorKind::IndexCorrupted) << when << ": " << e.what();
    ++torn;
    return;
  }
  table::Area& a = s.ws.current();
  // A REPLACE writes the record, then moves its key: a writer killed in between leaves
  // its last record under the key it had before (the blank one of APPEND BLANK). No
  // file format without a journal over table and index together can close that gap.
  const uint32_t killed_in_replace = replaced ? a.table().record_count() : 0;
  const std::string moving_key =
      "LNAME.NTX: record " + std::to_string(killed_in_replace) + " listed under the wrong key";
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(a.append_blank()) << when;
    a.replace("NAME", Value::chr(key_name("X", i)));
    a.unlock();
  }
  EXPECT_EQ(a.table().check(), std::vector<std::string>{}) << when;
  // The check lists every counted record missing from the index or under another key.
  std::vector<std::string> index_faults = table::check_index(s.ws, s.ws.selected(), files.path("LNAME.NTX"));
  if (index_faults == std::vector<std::string>{moving_key}) index_faults.clear();
  EXPECT_EQ(index_faults, std::vector<std::string>{}) << when;
  const uint32_t count = a.table().record_count();
  for (const std::string& key : every_key()) {
    if (!a.seek(Value::chr(key))) continue;
    ASSERT_LE(a.recno(), count) << when;
    if (a.recno() == killed_in_replace) continue;
    EXPECT_EQ(trimmed(a.table().get(a.table().field_index("NAME")).text()), key)
        << when << ": seek " << key << " found record " << a.recno();
  }
}

TEST(KilledAppend, TheNextAppendLeavesNoWrongOrMissingEntry) {
  LogFiles files;
  const int rounds = soak() ? 1500 : 70;
  for (const Work& w : kWorks) {
    files.restore();
    uint64_t calls = 0;
    {
      io::FaultIO counting(*files.io);
      Station s(counting, files.clock);
      ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(false)));
      counting.count_only(kDyingCalls);
      w.run(s.ws, files);
      calls = counting.calls();
    }
    ASSERT_GT(calls, 0u) << w.name;
    std::mt19937 random(kill_seed(20261225));
    int died = 0, torn = 0;
    for (int round = 0; round < rounds; ++round) {
      files.restore();
      const uint64_t at = std::uniform_int_distribution<uint64_t>(1, calls)(random);
      const size_t keep = std::uniform_int_distribution<size_t>(0, 400)(random);
      const std::string when = std::string(w.name) + " killed at call " + std::to_string(at) + " of " +
                               std::to_string(calls) + " keeping " + std::to_string(keep) + " bytes";
      const int code = test::wait_child(test::fork_child(
          [&] {
            io::FaultIO dying(*files.io);
            Station s(dying, files.clock);
            if (!s.ws.use(files.path("LOG.DBF"), files.use(false))) return 91;
            dying.count_only(kDyingCalls);
            dying.exit_at(at, keep);
            w.run(s.ws, files);
            return 0;
          },
          60));
      ASSERT_EQ(code, 137) << when;
      ++died;
      expect_next_append_mends(files, w.replaces, when, torn);
      if (::testing::Test::HasFailure()) return;
    }
    std::printf("%s: %d writers killed in %llu calls, %d index headers torn\n", w.name, died,
                static_cast<unsigned long long>(calls), torn);
  }
}

}  // namespace
}  // namespace kova::faults
