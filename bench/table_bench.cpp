// The shared pieces of the table benchmarks (see table_bench.h).
#include "bench/table_bench.h"

#include <filesystem>
#include <stdexcept>

#include "services/files/posix_io.h"
#include "services/table/ntx_key.h"

namespace kova::bench {

int TableFields::area_of(std::string_view alias) const {
  return alias == "1" || alias == "LOGHEAD" || alias == "loghead" ? 1 : 0;
}

FieldRef TableFields::find_field(int area, std::string_view name) const {
  if (area != 1) return {};
  return FieldRef{1, t_->field_index(name)};
}

OpenLogHead::OpenLogHead(const std::string& dbf, table::OpenMode mode) : io(io::make_posix_io()) {
  table::OpenOptions o;
  o.mode = mode;
  if (table::Table::open(*io, clock, dbf, o, table) != table::OpenStatus::Ok)
    throw std::runtime_error(dbf + " is in use");
  fields = std::make_unique<TableFields>(*table);
  ctx = std::make_unique<ExprContext>(vars, funcs, errors, fields.get(), &clock);
}

std::string key_of_current(OpenLogHead& db, const Expression& key, const table::NtxKeySpec& spec) {
  if (spec.type == table::NtxKeyType::Char) {
    std::string out;
    key.eval_to_key(*db.ctx, out);
    out.resize(static_cast<size_t>(spec.length), ' ');
    return out;
  }
  return table::encode_key(key.eval(*db.ctx), spec);
}

std::unique_ptr<table::NtxFile> index_on(OpenLogHead& db, const std::string& key_text, const std::string& path,
                                         bool shared) {
  table::Table& t = *db.table;
  const Expression key = Expression::compile(key_text);
  const uint32_t count = t.record_count();
  t.go(count > 0 ? 1 : 0);
  table::NtxBuildSpec spec;
  spec.key = table::key_spec_for(key.eval(*db.ctx));
  spec.key_text = key_text;
  table::NtxEntries entries(spec.key.length);
  entries.reserve(count);
  for (uint32_t r = 1; r <= count; ++r) {
    t.go(r);
    entries.add(key_of_current(db, key, spec.key), r);
  }
  table::NtxOptions o;
  o.shared = shared;
  o.clock = &db.clock;
  return table::NtxFile::build(*db.io, path, spec, entries, o);
}

uint64_t pick_record(uint64_t i, uint64_t count) {
  uint64_t z = (i + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return 1 + (z ^ (z >> 31)) % count;
}

std::vector<std::string> shipname_prefixes(OpenLogHead& db, int n) {
  table::Table& t = *db.table;
  const int field = t.field_index("SHIPNAME");
  const uint32_t count = t.record_count();
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    t.go(static_cast<uint32_t>(pick_record(static_cast<uint64_t>(i), count)));
    RawField raw = t.raw(field);
    std::string s(raw.bytes, static_cast<size_t>(raw.len));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out.push_back(s.substr(0, 10));
  }
  return out;
}

void copy_file(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void report_seconds(benchmark::State& state, double seconds_per_iteration) {
  state.counters["seconds"] = seconds_per_iteration;
}

void report_rate(benchmark::State& state, double items, double seconds) {
  state.counters["records_per_s"] = items / seconds;
  state.counters["us_per_op"] = seconds * 1e6 / items;
}

}  // namespace kova::bench
