// The SQLite side of the table benchmarks: the same index builds and prefix lookups
// on a database loaded from LOGHEAD.CSV, timed here so that the figures compare.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
// The process's CPU seconds, which a loaded machine leaves truer than the clock's.
double cpu_now() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Row and done count as success, so the result of sqlite3_step can be passed as well as that of a
// prepare. Anything else ends the program with status 1.
void check(sqlite3* db, int rc, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  std::fprintf(stderr, "kova_sqlite_ref: %s: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "kova_sqlite_ref: %s: %s\n", sql, err ? err : "?");
    std::exit(1);
  }
}

// IF EXISTS lets this run whichever of the indexes are present, so each build can start from a
// table without them.
const char* const kDrop =
    "DROP INDEX IF EXISTS ix_log; DROP INDEX IF EXISTS ix_shipname; DROP INDEX IF EXISTS ix_invoice;"
    "DROP INDEX IF EXISTS ix_customer; DROP INDEX IF EXISTS ix_shipper;";
const char* const kFive =
    "CREATE INDEX ix_log ON loghead(log); CREATE INDEX ix_shipname ON loghead(shipname);"
    "CREATE INDEX ix_invoice ON loghead(invoice); CREATE INDEX ix_customer ON loghead(customer);"
    "CREATE INDEX ix_shipper ON loghead(shipper);";

// The record whose ship-to name gives the i-th sought prefix: the same choice as the
// engine's benchmark makes (splitmix64 of i, modulo the count).
uint64_t pick_record(uint64_t i, uint64_t count) {
  // i + 1 steps of the constant give the state that splitmix64 started from 0 has at its i-th
  // draw, so any i can be computed directly. The result lies in 1 to count; count must not be 0.
  uint64_t z = (i + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return 1 + (z ^ (z >> 31)) % count;
}

// Reads the sought prefixes from rows of the table itself, so each has at least one match. The
// names are fetched by rowid, without the SHIPNAME index.
std::vector<std::string> prefixes(sqlite3* db, int n, size_t len) {
  sqlite3_stmt* count_st = nullptr;
  // The highest rowid stands for the record count, which holds when the rows are numbered from 1
  // without gaps.
  check(db, sqlite3_prepare_v2(db, "SELECT max(rowid) FROM loghead", -1, &count_st, nullptr), "count");
  check(db, sqlite3_step(count_st), "count");
  const uint64_t count = static_cast<uint64_t>(sqlite3_column_int64(count_st, 0));
  sqlite3_finalize(count_st);
  sqlite3_stmt* st = nullptr;
  check(db, sqlite3_prepare_v2(db, "SELECT shipname FROM loghead WHERE rowid = ?1", -1, &st, nullptr), "name");
  std::vector<std::string> out;
  // One transaction around the loop spares each name its own start and end of a read.
  exec(db, "BEGIN");
  for (int i = 0; i < n; ++i) {
    sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(pick_record(static_cast<uint64_t>(i), count)));
    check(db, sqlite3_step(st), "name");
    std::string s = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    out.push_back(s.substr(0, len));
    sqlite3_reset(st);
  }
  exec(db, "COMMIT");
  sqlite3_finalize(st);
  return out;
}

// Prefix lookups positioned by the SHIPNAME index, reading every column of the row.
int seek(sqlite3* db, int n, bool one_transaction) {
  // Done before the clocks start, so picking the prefixes is not part of the timing.
  std::vector<std::string> sought = prefixes(db, n, 10);
  sqlite3_stmt* st = nullptr;
  check(db,
        sqlite3_prepare_v2(db,
                           "SELECT * FROM loghead INDEXED BY ix_shipname WHERE shipname >= ?1 AND shipname < ?2 "
                           "ORDER BY shipname LIMIT 1",
                           -1, &st, nullptr),
        "prepare");
  const int cols = sqlite3_column_count(st);
  uint64_t found = 0, bytes = 0;
  auto t0 = Clock::now();
  const double c0 = cpu_now();
  // Without this each lookup runs in a read transaction of its own, so the two seek tasks differ
  // by the cost of starting and ending one.
  if (one_transaction) exec(db, "BEGIN");
  for (const std::string& p : sought) {
    std::string upper = p;
    // Raising the last character gives the first text past the prefix range: "James Smit" is
    // sought from there up to, but not including, "James Smiu".
    upper.back() = static_cast<char>(upper.back() + 1);
    sqlite3_bind_text(st, 1, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
    // Bindings outlast the reset while `upper` ends with this pass of the loop, so SQLite must
    // copy it. The strings in `sought` live past the finalize and need no copy.
    sqlite3_bind_text(st, 2, upper.data(), static_cast<int>(upper.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      ++found;
      // Each column in its own type, as the engine decodes each field to its value.
      for (int c = 0; c < cols; ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER: bytes += static_cast<uint64_t>(sqlite3_column_int64(st, c)) & 1; break;
          case SQLITE_FLOAT: bytes += sqlite3_column_double(st, c) > 0; break;
          // column_text comes first so that the value is in text form when its bytes are counted.
          default: sqlite3_column_text(st, c); bytes += static_cast<uint64_t>(sqlite3_column_bytes(st, c));
        }
      }
    }
    sqlite3_reset(st);
  }
  if (one_transaction) exec(db, "COMMIT");
  const double s = seconds_since(t0);
  const double cpu = cpu_now() - c0;
  sqlite3_finalize(st);
  // Each prefix came from a row, so a shortfall means that lookups failed and the timing is not
  // worth printing.
  if (found != sought.size()) {
    std::fprintf(stderr, "kova_sqlite_ref: only %llu of %zu prefixes found\n", static_cast<unsigned long long>(found),
                 sought.size());
    return 1;
  }
  // `bytes` depends on every value read, which keeps the column reads from being idle work and
  // lets two runs be compared.
  std::printf("us_per_op=%.3f cpu=%.3f found=%llu bytes=%llu\n", s * 1e6 / n, cpu * 1e6 / n,
              static_cast<unsigned long long>(found), static_cast<unsigned long long>(bytes));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kova_sqlite_ref DB index5|index1|drop|seek-txn N|seek-auto N\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[1], &db) != SQLITE_OK) {
    std::fprintf(stderr, "kova_sqlite_ref: cannot open %s\n", argv[1]);
    return 1;
  }
  // SQLite's page cache defaults to 2 MB; KOVA_SQLITE_CACHE_MB gives it more.
  if (const char* mb = std::getenv("KOVA_SQLITE_CACHE_MB"); mb != nullptr && std::atoi(mb) > 0)
    exec(db, ("PRAGMA cache_size=-" + std::to_string(std::atoi(mb) * 1024)).c_str());
  const std::string task = argv[2];
  int rc = 0;
  if (task == "index5" || task == "index1") {
    // Both index tasks drop all five indexes before the clocks start, so index1 leaves SHIPNAME as
    // the only one of them.
    exec(db, kDrop);
    auto t0 = Clock::now();
    const double c0 = cpu_now();
    exec(db, task == "index5" ? kFive : "CREATE INDEX ix_shipname ON loghead(shipname);");
    std::printf("seconds=%.3f cpu=%.3f\n", seconds_since(t0), cpu_now() - c0);
  } else if (task == "drop") {
    exec(db, kDrop);
  } else if ((task == "seek-txn" || task == "seek-auto") && argc == 4) {
    rc = seek(db, std::atoi(argv[3]), task == "seek-txn");
  } else {
    std::fprintf(stderr, "kova_sqlite_ref: unknown task %s\n", task.c_str());
    rc = 2;
  }
  sqlite3_close(db);
  return rc;
}
