// Deterministic LOGHEAD records for the table benchmarks: varied ship-to names, unique
// log numbers, realistic amounts and dates, written as .DBF, CSV and DELIMITED text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/table/dbf_format.h"

namespace kova::bench {

// The 37 LOGHEAD fields in record order, as Table::create takes them.
std::vector<FieldSpec> loghead_fields();

class LogHeadGenerator {
 public:
  explicit LogHeadGenerator(uint64_t seed);
  // The record bytes of record `n` (1-based, R = 465): the live flag, then every field
  // at its stored width. Records depend only on the seed and n.
  void record(uint32_t n, std::string& out);

 private:
  uint64_t seed_;
};

// One line of a record in DELIMITED form (C trimmed and quoted, N without leading
// blanks, D as YYYYMMDD, L as T/F), without the line end.
void delimited_line(const std::vector<table::FieldDesc>& fields, const std::string& record, std::string& out);
// The same record as a CSV line for other engines: C trimmed and quoted (quotes
// doubled), the rest as in the DELIMITED form.
void csv_line(const std::vector<table::FieldDesc>& fields, const std::string& record, std::string& out);

struct GenerateResult {
  uint32_t records = 0;
  uint64_t dbf_bytes = 0;
};

// Writes dir/LOGHEAD.DBF (header by Table::create, records in bulk) and, unless
// `text_forms` is false, dir/LOGHEAD.CSV and dir/LOGHEAD.TXT. Throws
// std::runtime_error when a file cannot be written.
GenerateResult generate_loghead(const std::string& dir, uint32_t records, uint64_t seed, bool text_forms = true);

// Writes `records` records through the engine itself (append_blank and put, field by
// field) into dir/LOGHEAD.DBF, for comparison with the bulk path.
void write_through_engine(const std::string& dir, uint32_t records, uint64_t seed);

// The data folder of a benchmark run: KOVA_BENCH_DIR when set (already generated),
// else a folder under /tmp generated once with KOVA_BENCH_RECORDS records (1,000,000 by
// default) and removed at exit.
struct BenchData {
  std::string dir;
  uint32_t records = 0;
};
const BenchData& bench_data();

}  // namespace kova::bench
