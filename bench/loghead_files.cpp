// The benchmark data files: LOGHEAD.DBF written in bulk after Table::create laid out
// its header, the same records as CSV and DELIMITED text, and the per-run data folder.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "bench/loghead_gen.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/dbf_field.h"
#include "services/table/table.h"

namespace kova::bench {
namespace {

// The view points into `record` and holds only while that string is unchanged. f.offset counts
// from the start of the whole record, live flag included.
std::string_view field_bytes(const table::FieldDesc& f, const std::string& record) {
  return std::string_view(record).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len));
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// `csv` decides only whether a quote inside a C field is doubled: 7" pipe becomes "7"" pipe" in
// CSV and "7" pipe" in DELIMITED. `out` is cleared first, so one string can serve every record;
// the caller adds the line end.
void text_line(const std::vector<table::FieldDesc>& fields, const std::string& record, bool csv, std::string& out) {
  out.clear();
  for (size_t i = 0; i < fields.size(); ++i) {
    const table::FieldDesc& f = fields[i];
    // Skipping before the comma is written leaves no empty column for a memo field.
    if (f.type == 'M') continue;
    if (i > 0) out.push_back(',');
    std::string_view v = field_bytes(f, record);
    if (f.type == 'C') {
      out.push_back('"');
      for (char c : trim_right(v)) {
        if (csv && c == '"') out.push_back('"');
        out.push_back(c);
      }
      out.push_back('"');
    } else if (f.type == 'N') {
      out.append(trim_left(v));
    } else {
      out.append(trim_right(v));  // D as YYYYMMDD (nothing when empty), L as T/F
    }
  }
}

// A file written through large buffered writes.
class BulkFile {
 public:
  // Without `truncate` the present content stays, which the DBF needs because its header is
  // already in the file.
  BulkFile(const std::string& path, bool truncate) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | (truncate ? O_TRUNC : 0), 0644);
    if (fd_ < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    // The spare 4096 bytes let the append that crosses kChunk fit without growing the buffer, as
    // long as one piece is no longer than that.
    buf_.reserve(kChunk + 4096);
  }
  // Closing does not flush, so a writer must end with flush() or write_at() to get its last bytes
  // into the file.
  ~BulkFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  void seek(uint64_t off) {
    // Buffered bytes belong at the old position and must go out before it moves.
    flush();
    if (::lseek(fd_, static_cast<off_t>(off), SEEK_SET) < 0) fail();
  }
  void append(std::string_view bytes) {
    buf_.append(bytes);
    if (buf_.size() >= kChunk) flush();
  }
  void flush() {
    size_t done = 0;
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (done < buf_.size()) {
      ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
      if (n <= 0) fail();
      done += static_cast<size_t>(n);
    }
    buf_.clear();
  }
  // Patches bytes already written. The flush puts everything appended so far into the file first,
  // and pwrite leaves the append position where it was.
  void write_at(uint64_t off, const void* p, size_t n) {
    flush();
    if (::pwrite(fd_, p, n, static_cast<off_t>(off)) != static_cast<ssize_t>(n)) fail();
  }

 private:
  static constexpr size_t kChunk = 4u << 20;
  [[noreturn]] void fail() { throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno)); }
  std::string path_;
  int fd_ = -1;
  std::string buf_;
};

}  // namespace

void delimited_line(const std::vector<table::FieldDesc>& fields, const std::string& record, std::string& out) {
  text_line(fields, record, false, out);
}

void csv_line(const std::vector<table::FieldDesc>& fields, const std::string& record, std::string& out) {
  text_line(fields, record, true, out);
}

GenerateResult generate_loghead(const std::string& dir, uint32_t records, uint64_t seed, bool text_forms) {
  auto io = io::make_posix_io();
  SystemClock clock;
  const std::string dbf = dir + "/LOGHEAD.DBF";
  table::Table::create(*io, clock, dbf, loghead_fields());
  std::vector<table::FieldDesc> fields;
  uint32_t header_len = 0;
  {
    // The table is opened only to learn the field offsets and the header length; the inner scope
    // destroys it before BulkFile opens the same path.
    std::unique_ptr<table::Table> t;
    table::OpenOptions o;
    o.mode = table::OpenMode::Exclusive;
    o.read_only = true;
    table::Table::open(*io, clock, dbf, o, t);
    fields = t->fields();
    header_len = t->header().header_len;
  }

  BulkFile out(dbf, false);
  std::optional<BulkFile> csv, txt;
  if (text_forms) {
    csv.emplace(dir + "/LOGHEAD.CSV", true);
    txt.emplace(dir + "/LOGHEAD.TXT", true);
  }
  out.seek(header_len);
  LogHeadGenerator gen(seed);
  std::string rec, line;
  for (uint32_t n = 1; n <= records; ++n) {
    gen.record(n, rec);
    out.append(rec);
    if (!text_forms) continue;
    csv_line(fields, rec, line);
    line.append("\r\n");
    csv->append(line);
    delimited_line(fields, rec, line);
    line.append("\r\n");
    txt->append(line);
  }
  // 0x1A is the end-of-file mark after the last record.
  out.append(std::string_view("\x1a", 1));
  if (txt) txt->append(std::string_view("\x1a", 1));
  // The count last, as an append writes it: the records are in place before any
  // reader is told of them.
  const uint8_t count[4] = {static_cast<uint8_t>(records), static_cast<uint8_t>(records >> 8),
                            static_cast<uint8_t>(records >> 16), static_cast<uint8_t>(records >> 24)};
  // The count sits at header offset 4, low byte first: 1,000,000 is 0x000F4240, stored as 40 42 0F
  // 00.
  out.write_at(4, count, sizeof count);
  if (csv) csv->flush();
  if (txt) txt->flush();
  // The 1 is the end mark: 1000 records of 465 bytes give header_len + 465,001.
  return {records, header_len + static_cast<uint64_t>(records) * rec.size() + 1};
}

void write_through_engine(const std::string& dir, uint32_t records, uint64_t seed) {
  auto io = io::make_posix_io();
  SystemClock clock;
  const std::string dbf = dir + "/LOGHEAD.DBF";
  table::Table::create(*io, clock, dbf, loghead_fields());
  // Declared after `io` and `clock`, so the table is destroyed before the two objects it was
  // opened with.
  std::unique_ptr<table::Table> t;
  table::OpenOptions o;
  o.mode = table::OpenMode::Exclusive;
  if (table::Table::open(*io, clock, dbf, o, t) != table::OpenStatus::Ok) throw std::runtime_error("table in use");
  LogHeadGenerator gen(seed);
  std::string rec;
  for (uint32_t n = 1; n <= records; ++n) {
    gen.record(n, rec);
    if (!t->append_blank()) throw std::runtime_error("append refused");
    for (int i = 0; i < t->field_count(); ++i) {
      const table::FieldDesc& f = t->fields()[static_cast<size_t>(i)];
      // The generator's bytes are decoded to a value and put back by the engine, so the same seed
      // feeds both ways of writing.
      t->put(i, table::decode_field(f, rec.data() + f.offset));
    }
  }
}

namespace {

struct OwnedData {
  BenchData data;
  bool owned = false;
  ~OwnedData() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (owned) std::filesystem::remove_all(data.dir, ec);
  }
};

// Unset, empty, zero, negative or non-numeric text all give the default of 1,000,000.
uint32_t records_from_env() {
  const char* s = std::getenv("KOVA_BENCH_RECORDS");
  if (s == nullptr || *s == '\0') return 1'000'000;
  long v = std::strtol(s, nullptr, 10);
  return v > 0 ? static_cast<uint32_t>(v) : 1'000'000;
}

uint32_t count_in(const std::string& dbf) {
  auto io = io::make_posix_io();
  SystemClock clock;
  std::unique_ptr<table::Table> t;
  table::OpenOptions o;
  o.read_only = true;
  if (table::Table::open(*io, clock, dbf, o, t) != table::OpenStatus::Ok) throw std::runtime_error("table in use");
  return t->record_count();
}

void fill(OwnedData& o) {
  const char* given = std::getenv("KOVA_BENCH_DIR");
  if (given != nullptr && *given != '\0') {
    o.data.dir = given;
    o.data.records = count_in(o.data.dir + "/LOGHEAD.DBF");
    return;
  }
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/kova_bench_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("cannot make a folder under /tmp");
  o.data.dir = tmpl;
  // Set before generating, so that the folder is still removed at exit if generation throws.
  o.owned = true;
  o.data.records = generate_loghead(o.data.dir, records_from_env(), 1).records;
}

}  // namespace

const BenchData& bench_data() {
  // Made in place: the folder belongs to this one object and goes with it at exit.
  static OwnedData d;
  // The first call fills `d` and later calls skip it. If fill throws, `ready` stays uninitialised
  // and the next call tries again.
  static const bool ready = (fill(d), true);
  (void)ready;
  return d.data;
}

}  // namespace kova::bench
