// What the table benchmarks share: one station's workspace over the benchmark data,
// the prefixes sought on SHIPNAME, scratch copies and the counters the script reads.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/loghead_gen.h"
#include "services/expr/context.h"
#include "services/expr/expression.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/io.h"
#include "services/table/workspace.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"

namespace kova::bench {

// A station: the file seam, the clock, the expression services and the work areas.
struct Station {
  Station();
  // USE path [INDEX ...] [EXCLUSIVE] in the current area; throws when refused.
  table::Area& use(const std::string& dbf, const std::vector<std::string>& indexes, bool exclusive);

  std::unique_ptr<io::FileIO> io;
  SystemClock clock;
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  table::Workspace ws;
};

// A value of a field from its text (DELIMITED value or stored bytes): N by its
// number, D from YYYYMMDD, L true for T t Y y, C as it is.
Value field_value(const table::FieldDesc& f, std::string_view text);

// The i-th sought prefix: the first 10 bytes of the ship-to name of a record chosen
// by splitmix64 of i, as kova_sqlite_ref chooses it.
uint64_t pick_record(uint64_t i, uint64_t count);
std::vector<std::string> shipname_prefixes(table::Table& t, int n);

// Makes the index file unless it is there (seek and append benchmarks run alone too).
void ensure_index(const std::string& dir, const std::string& key, const std::string& file);

// True when the first n records of two tables hold the same bytes.
bool same_records(const std::string& dbf_a, const std::string& dbf_b, uint64_t n);

// Copies a file (for tables and indexes that a benchmark changes).
void copy_file(const std::string& from, const std::string& to);

// Figures as counters the comparison script reads.
void report_seconds(benchmark::State& state, double seconds_per_iteration);
void report_rate(benchmark::State& state, double items, double seconds);
// The process's CPU seconds so far; and the CPU a pass took as counters (cpu_seconds,
// cpu_us_per_op), which a loaded machine leaves truer than the time on the clock.
double cpu_now();
void report_cpu(benchmark::State& state, double items, double cpu_seconds);

}  // namespace kova::bench
