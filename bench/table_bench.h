// What the table benchmarks share: expressions over the fields of an open Table, the
// prefixes sought on SHIPNAME, index builds as INDEX ON does them, and scratch copies.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/loghead_gen.h"
#include "services/expr/context.h"
#include "services/expr/expression.h"
#include "services/expr/fields.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/io.h"
#include "services/table/ntx.h"
#include "services/table/table.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"

namespace kova::bench {

// The fields of one open table as work area 1 (alias LOGHEAD) for the evaluator.
class TableFields : public FieldAccess {
 public:
  explicit TableFields(table::Table& t) : t_(&t) {}
  int current_area() const override { return 1; }
  int area_of(std::string_view alias) const override;
  FieldRef find_field(int area, std::string_view name) const override;
  uint64_t layout_generation(int area) const override { return 1; }
  Value field_value(FieldRef f) const override { return t_->get(f.field); }
  RawField raw_field(FieldRef f) const override { return t_->raw(f.field); }

 private:
  table::Table* t_;
};

// A table opened on the benchmark data with the expression services around it.
struct OpenLogHead {
  OpenLogHead(const std::string& dbf, table::OpenMode mode);
  std::unique_ptr<io::FileIO> io;
  SystemClock clock;
  std::unique_ptr<table::Table> table;
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  std::unique_ptr<TableFields> fields;
  std::unique_ptr<ExprContext> ctx;
};

// The key of the current record as an index holds it (character keys padded).
std::string key_of_current(OpenLogHead& db, const Expression& key, const table::NtxKeySpec& spec);

// INDEX ON key TO path: the key evaluated on every record, sorted, the file written.
std::unique_ptr<table::NtxFile> index_on(OpenLogHead& db, const std::string& key_text, const std::string& path,
                                         bool shared);

// The i-th sought prefix: the first 10 bytes of the ship-to name of a record chosen
// by splitmix64 of i, as kova_sqlite_ref chooses it.
uint64_t pick_record(uint64_t i, uint64_t count);
std::vector<std::string> shipname_prefixes(OpenLogHead& db, int n);

// Copies a file (for tables and indexes that a benchmark changes).
void copy_file(const std::string& from, const std::string& to);

// Per-iteration figures as counters the comparison script reads.
void report_seconds(benchmark::State& state, double seconds_per_iteration);
void report_rate(benchmark::State& state, double items, double seconds);

}  // namespace kova::bench
