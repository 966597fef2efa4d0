// Stations mixing appends, key changes and swaps, deletes, recalls and memo rewrites
// under record and file locks, each logging its operations with a global order taken while its lock
// is held: the table and both indexes end as a serial replay of the log says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "services/value/error.h"
#include "station_fixture.h"
#include "support/temp_dir.h"

namespace kova::stations {
namespace {

using table::Area;
using table::UseOptions;

constexpr int kStations = 8;
constexpr int kSeedRecords = 100;

struct Rec {
  std::string key;  // blank-padded to the field's 8 characters
  int num = 0;
  std::string note;
  bool deleted = false;
  bool operator==(const Rec&) const = default;
};

// One logged operation: A append (key, num and note given), K key, N number,
// D delete, R recall, M memo text, S keys of records recno and num swapped.
struct Op {
  uint64_t seq = 0;
  char kind = 0;
  uint32_t recno = 0;
  std::string key, note;
  int num = 0;
};

std::string pad8(std::string s) {
  s.resize(8, ' ');
  return s;
}

Rec seed_record(int r) { return {pad8("S" + std::to_string(r)), r, "seed " + std::to_string(r), false}; }

struct MixedRun {
  kova::test::TempDir dir;
  std::string table() const { return dir.file("MIX.DBF"); }
  UseOptions with_indexes() const { return UseOptions{{dir.file("MIXKEY.NTX"), dir.file("MIXNUM.NTX")}, "", false}; }

  void create() {
    Station s;
    table::Table::create(*s.io, s.clock, table(), {{"KEY", 'C', 8, 0}, {"NUM", 'N', 6, 0}, {"NOTE", 'M', 10, 0}});
    ASSERT_TRUE(s.ws.use(table()));
    Area& a = s.ws.current();
    for (int r = 1; r <= kSeedRecords; ++r) {
      ASSERT_TRUE(a.append_blank());
      const Rec rec = seed_record(r);
      a.replace({{"KEY", Value::chr(rec.key)}, {"NUM", Value::num(rec.num)}, {"NOTE", Value::memo(rec.note)}});
      a.unlock();
    }
    a.index_on("KEY", dir.file("MIXKEY.NTX"), false);
    a.index_on("STR(NUM,6)", dir.file("MIXNUM.NTX"), false);
  }

  int station(int w, int ops, bool locks_work) {
    Station s(locks_work ? io::make_posix_io() : std::make_unique<LocksIgnoredIO>());
    if (!s.ws.use(table(), with_indexes())) return 4;
    Area& a = s.ws.current();
    SharedCounter counter(dir.file("ORDER.CNT"));
    std::ofstream log(dir.file("OPS" + std::to_string(w) + ".LOG"));
    std::mt19937 rng(static_cast<unsigned>(w * 7919 + 17));
    auto backoff = [](int tries) { usleep(static_cast<useconds_t>(20 + (tries % 8) * 30)); };
    // Without working locks a station may meet a table whose count others have torn:
    // a record it picked is then past the end and never locks. It stops with code 7
    // after a while instead of waiting for ever.
    constexpr int kGiveUp = 20000;
    auto gave_up = [&](int tries) { return !locks_work && tries >= kGiveUp; };
    for (int i = 0; i < ops; ++i) {
      const unsigned pick = rng() % 100;
      // Few distinct keys and numbers, so that equal keys of several records meet in the indexes.
      const std::string key = pad8("K" + std::to_string(rng() % 200));
      const int num = static_cast<int>(rng() % 500);
      const std::string note = "w" + std::to_string(w) + " op " + std::to_string(i) + " " +
                               std::string(rng() % 1300, static_cast<char>('a' + w));
      std::ostringstream line;
      if (pick < 15) {
        // As F_APPEND: the new record under the file lock, which goes at once; the
        // record's own lock stays for filling it.
        for (int tries = 0; !a.flock(); ++tries) {
          if (gave_up(tries)) return 7;
          backoff(tries);
        }
        if (!a.append_blank()) return 5;
        a.table().unlock_file();
        if (!a.table().locks().holds_record_lock(a.recno())) return 9;
        a.replace({{"KEY", Value::chr(key)}, {"NUM", Value::num(num)}, {"NOTE", Value::memo(note)}});
        line << 'A' << '\t' << a.recno() << '\t' << key << '\t' << num << '\t' << note;
      } else if (pick < 23) {
        // Two records at once: their keys change places. Never wait holding one lock
        // for another: let go and start again.
        const uint32_t r1 = 1 + static_cast<uint32_t>(rng() % a.lastrec());
        const uint32_t r2 = r1 % a.lastrec() + 1;
        for (int tries = 0;; ++tries) {
          a.go_to(r1);
          if (a.lock()) {
            if (a.table().lock_record_also(r2)) break;
            a.unlock();
          }
          if (gave_up(tries)) return 7;
          backoff(tries);
        }
        const int f_key = a.table().field_index("KEY");
        a.go_to(r2);
        const Value second = a.table().get(f_key);
        a.go_to(r1);
        const Value first = a.table().get(f_key);
        a.replace("KEY", second);
        a.go_to(r2);
        a.replace("KEY", first);
        line << 'S' << '\t' << r1 << "\t\t" << r2 << '\t';
      } else {
        const uint32_t r = 1 + static_cast<uint32_t>(rng() % a.lastrec());
        a.go_to(r);
        for (int tries = 0; !a.lock(); ++tries) {
          if (gave_up(tries)) return 7;
          backoff(tries);
        }
        if (a.recno() != r) return 6;
        line << (pick < 40 ? 'K' : pick < 56 ? 'N' : pick < 68 ? 'D' : pick < 80 ? 'R' : 'M') << '\t' << r << '\t';
        if (pick < 40) {
          a.replace("KEY", Value::chr(key));
          line << key << "\t0\t";
        } else if (pick < 56) {
          a.replace("NUM", Value::num(num));
          line << "\t" << num << "\t";
        } else if (pick < 68) {
          a.delete_record();
          line << "\t0\t";
        } else if (pick < 80) {
          a.recall();
          line << "\t0\t";
        } else {
          a.replace("NOTE", Value::memo(note));
          line << "\t0\t" << note;
        }
      }
      // The order is taken while the lock is held, so it is the order of the changes.
      const uint64_t seq = counter.next();
      if (seq == 0) return 7;
      a.unlock();
      log << seq << '\t' << line.str() << '\n';
    }
    return log.good() ? 0 : 8;
  }

  std::vector<int> run(int ops, bool locks_work = true) {
    std::vector<pid_t> kids;
    for (int w = 0; w < kStations; ++w) kids.push_back(fork_child([&, w] { return station(w, ops, locks_work); }));
    std::vector<int> codes;
    for (pid_t k : kids) codes.push_back(wait_child(k));
    return codes;
  }

  // Every logged operation in the global order.
  std::vector<Op> read_logs() const {
    std::vector<Op> ops;
    for (int w = 0; w < kStations; ++w) {
      std::ifstream in(dir.file("OPS" + std::to_string(w) + ".LOG"));
      std::string line;
      while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
        cols.resize(6);
        ops.push_back({std::stoull(cols[0]), cols[1].empty() ? '?' : cols[1][0],
                       static_cast<uint32_t>(std::stoul(cols[2])), cols[3], cols[5], std::stoi(cols[4])});
      }
    }
    std::sort(ops.begin(), ops.end(), [](const Op& x, const Op& y) { return x.seq < y.seq; });
    return ops;
  }
};

// The table as the replay of the operations leaves it; faults of the log itself
// (orders missing or doubled, appends out of record order) go to `faults`.
std::vector<Rec> replay(const std::vector<Op>& ops, std::vector<std::string>& faults) {
  std::vector<Rec> recs;
  for (int r = 1; r <= kSeedRecords; ++r) recs.push_back(seed_record(r));
  uint64_t expect_seq = 1;
  for (const Op& op : ops) {
    if (op.seq != expect_seq++) faults.push_back("order " + std::to_string(op.seq) + " out of turn");
    if (op.kind == 'A') {
      if (op.recno != recs.size() + 1) faults.push_back("append as record " + std::to_string(op.recno));
      recs.push_back({op.key, op.num, op.note, false});
      continue;
    }
    if (op.recno < 1 || op.recno > recs.size()) {
      faults.push_back("operation on record " + std::to_string(op.recno) + " before it existed");
      continue;
    }
    Rec& r = recs[op.recno - 1];
    if (op.kind == 'S') {
      if (op.num < 1 || static_cast<size_t>(op.num) > recs.size())
        faults.push_back("swap with record " + std::to_string(op.num) + " before it existed");
      else
        std::swap(r.key, recs[static_cast<size_t>(op.num) - 1].key);
      continue;
    }
    switch (op.kind) {
      case 'K': r.key = op.key; break;
      case 'N': r.num = op.num; break;
      case 'D': r.deleted = true; break;
      case 'R': r.deleted = false; break;
      case 'M': r.note = op.note; break;
      default: faults.push_back("unknown operation"); break;
    }
  }
  return recs;
}

// What the station tables hold: records and the entries of both indexes.
struct Snapshot {
  std::vector<Rec> recs;
  std::vector<std::vector<std::pair<std::string, uint32_t>>> indexes;
  std::vector<std::string> shape_faults;
};

Snapshot read_back(MixedRun& run) {
  Snapshot snap;
  Station s;
  if (!s.ws.use(run.table(), run.with_indexes())) throw std::runtime_error("table in use");
  Area& a = s.ws.current();
  for (const std::string& f : a.table().check()) snap.shape_faults.push_back(f);
  for (uint32_t r = 1; r <= a.lastrec(); ++r) {
    a.go_to(r);
    snap.recs.push_back(
        {a.table().get(0).text(), static_cast<int>(a.table().get(1).number()), a.table().get(2).text(), a.deleted()});
  }
  for (int i = 1; i <= 2; ++i) {
    const std::string shape = a.index_file(i)->check();
    if (!shape.empty()) snap.shape_faults.push_back(shape);
    snap.indexes.push_back(index_entries(*a.index_file(i)));
  }
  return snap;
}

// Differences between the replayed records and the table, and between the entries the
// replayed records give and each index.
std::vector<std::string> compare(const std::vector<Rec>& want, const Snapshot& got) {
  std::vector<std::string> out;
  if (want.size() != got.recs.size())
    out.push_back(std::to_string(got.recs.size()) + " records, the replay has " + std::to_string(want.size()));
  for (size_t i = 0; i < std::min(want.size(), got.recs.size()) && out.size() < 10; ++i)
    if (!(want[i] == got.recs[i])) out.push_back("record " + std::to_string(i + 1) + " differs from the replay");
  std::vector<std::vector<std::pair<std::string, uint32_t>>> keys(2);
  for (size_t i = 0; i < want.size(); ++i) {
    char num[16];
    std::snprintf(num, sizeof num, "%6d", want[i].num);
    keys[0].emplace_back(want[i].key, static_cast<uint32_t>(i + 1));
    keys[1].emplace_back(num, static_cast<uint32_t>(i + 1));
  }
  for (size_t ix = 0; ix < 2; ++ix) {
    std::sort(keys[ix].begin(), keys[ix].end());
    if (ix >= got.indexes.size() || keys[ix] != got.indexes[ix])
      out.push_back("index " + std::to_string(ix + 1) + " differs from the replay");
  }
  return out;
}

TEST(MixedOperations, StationsEndInTheStateOfASerialReplay) {
  const int ops = soak() ? 20000 : 2000;
  MixedRun run;
  run.create();
  for (int code : run.run(ops)) EXPECT_EQ(code, 0);

  const std::vector<Op> log = run.read_logs();
  ASSERT_EQ(log.size(), static_cast<size_t>(kStations * ops));
  std::vector<std::string> log_faults;
  const std::vector<Rec> want = replay(log, log_faults);
  EXPECT_EQ(log_faults, std::vector<std::string>{});
  const Snapshot got = read_back(run);
  EXPECT_EQ(got.shape_faults, std::vector<std::string>{});
  EXPECT_EQ(compare(want, got), std::vector<std::string>{});
  // Every kind of operation took part, or the replay would prove less than it says.
  for (char kind : std::string("AKNDRMS"))
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const Op& op) { return op.kind == kind; })) << kind;

  // The control: a replay that misses one key change, or takes two changes of one
  // record in the other order, must not match. The change left out is the last one
  // that gave its record another key: one that stored the key the record already had
  // leaves the same state without it.
  auto changes_key = [&](const Op& op) {
    if (op.kind != 'K') return false;
    std::vector<std::string> prefix_faults;
    const std::vector<Op> before(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(op.seq - 1));
    return replay(before, prefix_faults)[op.recno - 1].key != op.key;
  };
  auto last_key = std::find_if(log.rbegin(), log.rend(), changes_key);
  ASSERT_NE(last_key, log.rend());
  std::vector<Op> missing = log;
  missing.erase(missing.begin() + (log.rend() - last_key - 1));
  for (size_t i = 0; i < missing.size(); ++i) missing[i].seq = i + 1;
  std::vector<std::string> ignored;
  EXPECT_NE(compare(replay(missing, ignored), got), std::vector<std::string>{});

  std::vector<Op> swapped = log;
  for (size_t i = swapped.size(); i-- > 0;) {
    if (swapped[i].kind != 'M') continue;
    auto earlier = std::find_if(swapped.rbegin() + static_cast<long>(swapped.size() - i), swapped.rend(),
                                [&](const Op& op) { return op.kind == 'M' && op.recno == swapped[i].recno; });
    if (earlier == swapped.rend() || earlier->note == swapped[i].note) continue;
    std::swap(earlier->note, swapped[i].note);
    break;
  }
  EXPECT_NE(compare(replay(swapped, ignored), got), std::vector<std::string>{});
}

// The control run: the same stations on a share whose locks hold nothing end in a
// state that no serial order of their operations gives. A run whose stations happened
// not to overlap (a loaded machine) is repeated on a fresh table a few times.
TEST(MixedOperations, ControlWithoutWorkingLocksIsCaught) {
  std::vector<std::string> faults;
  for (int attempt = 0; attempt < 5 && faults.empty(); ++attempt) {
    MixedRun run;
    run.create();
    // Stations may stop on what the others wrote, but only with a clear error.
    for (int code : run.run(soak() ? 4000 : 400, false)) {
      EXPECT_TRUE(code == 0 || code == 5 || code == 6 || code == 7 || code == 90) << code;
    }
    const std::vector<Rec> want = replay(run.read_logs(), faults);
    Snapshot got;
    try {
      got = read_back(run);
    } catch (const std::exception& e) {
      faults.push_back(e.what());
    }
    for (const std::string& f : compare(want, got)) faults.push_back(f);
    for (const std::string& f : got.shape_faults) faults.push_back(f);
  }
  EXPECT_NE(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace kova::stations
