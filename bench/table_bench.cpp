// The shared pieces of the table benchmarks: the station, field values from text, the
// sought prefixes, record comparison and the counters (see table_bench.h).
#include "bench/table_bench.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "services/files/posix_io.h"
#include "services/value/date.h"

namespace kova::bench {

// Members are built in the order the struct declares them, so io, clock, vars, funcs and errors
// all exist before ws takes hold of them. Moving ws above them would hand it unbuilt objects.
Station::Station() : io(io::make_posix_io()), ws(*io, clock) { ws.use_expressions(vars, funcs, errors); }

table::Area& Station::use(const std::string& dbf, const std::vector<std::string>& indexes, bool exclusive) {
  table::UseOptions o;
  o.indexes = indexes;
  o.exclusive = exclusive;
  // A refusal becomes an exception, so the returned area is the one this call opened.
  if (!ws.use(dbf, o)) throw std::runtime_error(dbf + " is in use");
  return ws.current();
}

Value field_value(const table::FieldDesc& f, std::string_view text) {
  switch (f.type) {
    // strtod needs a terminated string, which a view does not promise, hence the copy. Leading
    // blanks are skipped and blank text gives 0.
    case 'N': return Value::num(std::strtod(std::string(text).c_str(), nullptr), f.len, f.dec);
    case 'D': {
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      // With trailing blanks gone, a blank stored date has length 0 and becomes date 0, as does
      // any text that is not 8 characters long.
      return Value::date(text.size() == 8 ? date::from_dtos(text) : 0);
    }
    case 'L':
      return Value::logic(!text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y'));
    default: return Value::chr(std::string(text));
  }
}

// Multiplying i + 1 by the increment jumps straight to that step of the sequence, so no state is
// kept between calls. The remainder is 0 to count - 1 and adding 1 makes it a record number; count
// must not be zero. Different i may pick the same record.
uint64_t pick_record(uint64_t i, uint64_t count) {
  uint64_t z = (i + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return 1 + (z ^ (z >> 31)) % count;
}

std::vector<std::string> shipname_prefixes(table::Table& t, int n) {
  const int field = t.field_index("SHIPNAME");
  const uint32_t count = t.record_count();
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    t.go(static_cast<uint32_t>(pick_record(static_cast<uint64_t>(i), count)));
    RawField raw = t.raw(field);
    // Padding goes before the cut, so a short name gives a short prefix. A cut inside a longer
    // name may still end in a blank: "SMITH AND SONS" gives "SMITH AND ".
    std::string s(raw.bytes, static_cast<size_t>(raw.len));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out.push_back(s.substr(0, 10));
  }
  return out;
}

void ensure_index(const std::string& dir, const std::string& key, const std::string& file) {
  // Only the file's presence is tested, so a changed key takes effect only once the old index is
  // deleted.
  if (std::filesystem::exists(dir + "/" + file)) return;
  Station s;
  s.use(dir + "/LOGHEAD.DBF", {}, true).index_on(key, dir + "/" + file, false);
}

namespace {

// The bytes of the first n records of a table file, found by its H and R.
std::string record_bytes(const std::string& dbf, uint64_t n) {
  std::ifstream in(dbf, std::ios::binary);
  unsigned char head[12] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return {};
  // Both are 16-bit little-endian: bytes 0x41 0x01 give 0x0141, or 321.
  const uint64_t h = head[8] | (head[9] << 8), r = head[10] | (head[11] << 8);
  std::string out(n * r, '\0');
  in.seekg(static_cast<std::streamoff>(h));
  // A file holding fewer than n whole records fails this read and counts as unreadable.
  if (!in.read(out.data(), static_cast<std::streamsize>(out.size()))) return {};
  return out;
}

}  // namespace

bool same_records(const std::string& dbf_a, const std::string& dbf_b, uint64_t n) {
  const std::string a = record_bytes(dbf_a, n);
  // The empty test keeps two unreadable files from passing as equal; it also makes n = 0 false.
  return !a.empty() && a == record_bytes(dbf_b, n);
}

void copy_file(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void report_seconds(benchmark::State& state, double seconds_per_iteration) {
  state.counters["seconds"] = seconds_per_iteration;
}

void report_rate(benchmark::State& state, double items, double seconds) {
  state.counters["records_per_s"] = items / seconds;
  // 50000 items in 2 seconds give 25000 records per second and 40 microseconds each.
  state.counters["us_per_op"] = seconds * 1e6 / items;
}

double cpu_now() {
  timespec ts{};
  // This clock adds up the CPU time of all threads of the process, so a pass is measured as the
  // difference of two calls.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void report_cpu(benchmark::State& state, double items, double cpu_seconds) {
  state.counters["cpu_seconds"] = cpu_seconds;
  state.counters["cpu_us_per_op"] = cpu_seconds * 1e6 / items;
}

}  // namespace kova::bench
