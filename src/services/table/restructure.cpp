// MODIFY STRUCTURE's rebuild: the records of the old table moved field by field by name
// into a new table in one pass, then the files put in place by renames in a safe order.
#include "services/table/restructure.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "services/table/dbf_field.h"
#include "services/table/table.h"
#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::table {

namespace {

constexpr size_t kBatchBytes = 1 << 20;

std::string dir_prefix(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string dir_only(const std::string& path) {
  const std::string d = dir_prefix(path);
  return d.empty() ? std::string(".") : (d.size() == 1 ? d : d.substr(0, d.size() - 1));
}

[[noreturn]] void io_failure(const char* op, const std::string& path, io::Status st) {
  throw RuntimeError(ErrorKind::OpenError, op).with_subject(path).with_os_error(st.err);
}

// The old memo file copied whole into the new one, so that its blocks keep their numbers.
void copy_file(io::FileIO& io, const std::string& from, const std::string& to) {
  io::Handle in, out;
  io::Status st = io.open(from, io::kRead, in);
  if (!st.ok()) io_failure("open", from, st);
  st = io.open(to, io::kWrite | io::kCreate | io::kTruncate, out);
  if (!st.ok()) {
    io.close(in);
    io_failure("create", to, st);
  }
  std::string buf(kBatchBytes, '\0');
  uint64_t off = 0;
  for (;;) {
    size_t got = 0;
    st = io.read_at(in, buf.data(), buf.size(), off, got);
    if (st.ok() && got > 0) st = io.write_at(out, buf.data(), got, off);
    if (!st.ok() || got == 0) break;
    off += got;
  }
  if (st.ok()) st = io.sync(out);
  io.close(in);
  io.close(out);
  if (!st.ok()) io_failure("write", to, st);
}

// What a record's value becomes in a field of another type or width.
enum class Fit { Whole, Cut, Empty };

// The value of old field `src` fitted to `to`, as the value to store; Empty when it has
// no form there.
Fit convert(Table& old, int src, const FieldDesc& to, Value& out) {
  const FieldDesc& from = old.fields()[static_cast<size_t>(src)];
  Value v = old.get(src);
  if (to.type == 'C') {
    std::string s;
    if (v.is_text())
      s = v.text();
    else if (from.type == 'N' || from.type == 'D' || from.type == 'L') {
      const RawField raw = old.raw(src);
      s = std::string(text::trim(std::string_view(raw.bytes, static_cast<size_t>(raw.len))));
    }
    const std::string_view kept = text::rtrim(s);
    out = Value::chr(s.substr(0, std::min(s.size(), static_cast<size_t>(to.len))));
    return kept.size() > static_cast<size_t>(to.len) ? Fit::Cut : Fit::Whole;
  }
  if (to.type == 'M') {
    const RawField raw = old.raw(src);
    out = Value::memo(v.is_text() ? v.text()
                                  : std::string(text::trim(std::string_view(raw.bytes, static_cast<size_t>(raw.len)))));
    return Fit::Whole;
  }
  if (from.type == 'C' || from.type == 'M') {
    const std::string s = text::alltrim(v.is_text() ? v.text() : std::string());
    if (s.empty()) return Fit::Whole;
    if (to.type == 'N') {
      char* end = nullptr;
      const double d = std::strtod(s.c_str(), &end);
      if (end == nullptr || *end != '\0') return Fit::Empty;
      out = Value::num(d);
    } else if (to.type == 'L') {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
      if (s.size() != 1 || std::string("TFYN").find(c) == std::string::npos) return Fit::Empty;
      out = Value::logic(c == 'T' || c == 'Y');
    } else {
      return Fit::Empty;  // a text is no date without guessing its form
    }
    return Fit::Whole;
  }
  if (from.type != to.type) return Fit::Empty;
  out = v;  // N to N of another width or decimals
  return Fit::Whole;
}

// One new field's bytes in the record at `rec`: raw when the old field has the same
// form, converted otherwise.
struct FieldMove {
  int src = -1;      // old field index, -1 when the name is new
  bool raw = false;  // same type and width: the bytes as they are
};

class Rebuild {
 public:
  Rebuild(io::FileIO& io, Clock& clock, Table& old, const std::vector<FieldSpec>& fields)
      : io_(io), clock_(clock), old_(old), fields_(fields) {}
  ~Rebuild() {
    table_.reset();
    for (const std::string& p : made_) io_.remove(p);
  }

  RestructureOutcome run(const std::string& own_index, std::string& index_aside);

 private:
  void build_new();
  void copy_records();
  void place_files(const std::string& own_index, std::string& index_aside);
  void keep_owner_of(const std::string& from, const std::string& to);

  io::FileIO& io_;
  Clock& clock_;
  Table& old_;
  const std::vector<FieldSpec>& fields_;
  std::unique_ptr<Table> table_;
  std::string dbf_, dbt_;
  std::vector<std::string> made_;  // work files removed unless they took the old names
  bool old_memo_ = false, new_memo_ = false;
  RestructureOutcome outcome_;
};

// Gives `to` the owner, group and mode of `from` (as far as this user may).
void Rebuild::keep_owner_of(const std::string& from, const std::string& to) {
  io::FileInfo like;
  if (!io_.stat(from, like).ok()) return;
  io::Handle h = io::kNoHandle;
  io::Status st = io_.open(to, io::kWrite, h);
  if (st.ok()) {
    st = io_.keep_owner(h, like);
    io_.close(h);
  }
  if (!st.ok()) io_failure("keep owner", to, st);
}

void Rebuild::build_new() {
  dbf_ = claim_work_name(io_, old_.path(), ".DBF");
  made_.push_back(dbf_);
  for (const FieldSpec& f : fields_) new_memo_ = new_memo_ || f.type == 'M';
  old_memo_ = old_.header().has_memo();
  if (new_memo_) {
    dbt_ = Table::memo_path_for(dbf_);
    made_.push_back(dbt_);
  }
  Table::create(io_, clock_, dbf_, fields_);
  if (new_memo_ && old_memo_) copy_file(io_, old_.memo_file_path(), dbt_);
  // The office's users keep their rights to the table whoever changes its structure.
  keep_owner_of(old_.path(), dbf_);
  if (new_memo_) keep_owner_of(old_memo_ ? old_.memo_file_path() : old_.path(), dbt_);
  OpenOptions o;
  o.mode = OpenMode::Exclusive;
  if (Table::open(io_, clock_, dbf_, o, table_) != OpenStatus::Ok)
    throw RuntimeError(ErrorKind::OpenError, "the table is in use elsewhere").with_subject(dbf_);
}

void Rebuild::copy_records() {
  const std::vector<FieldDesc>& to = table_->fields();
  std::vector<FieldMove> moves(to.size());
  for (size_t i = 0; i < to.size(); ++i) {
    moves[i].src = old_.field_index(to[i].name);
    if (moves[i].src < 0) continue;
    const FieldDesc& from = old_.fields()[static_cast<size_t>(moves[i].src)];
    moves[i].raw = from.type == to[i].type && from.len == to[i].len && from.dec == to[i].dec;
  }
  const uint32_t len = table_->header().record_len;
  const uint32_t count = old_.record_count();
  std::string batch;
  batch.reserve(kBatchBytes + len);
  uint32_t staged = 0;
  old_.set_read_ahead(true);
  for (uint32_t r = 1; r <= count; ++r) {
    old_.go(r);
    batch.append(len, ' ');
    char* rec = batch.data() + batch.size() - len;
    rec[0] = old_.deleted() ? static_cast<char>(kDeletedFlag) : ' ';
    for (size_t i = 0; i < to.size(); ++i) {
      const FieldMove& m = moves[i];
      if (m.src < 0) continue;
      char* at = rec + to[i].offset;
      if (m.raw) {
        const RawField raw = old_.raw(m.src);
        std::copy(raw.bytes, raw.bytes + raw.len, at);
        continue;
      }
      Value v;
      Fit fit = Fit::Empty;
      try {
        fit = convert(old_, m.src, to[i], v);
      } catch (const RuntimeError&) {
        fit = Fit::Empty;  // a text the damaged memo file cannot give
      }
      if (fit == Fit::Empty) {
        ++outcome_.emptied;
        continue;
      }
      if (v.is_nil()) continue;
      try {
        if (to[i].type == 'M') {
          const std::string stored = memo_field_text(table_->append_memo(v.text()));
          std::copy(stored.begin(), stored.end(), at);
        } else {
          encode_field_into(to[i], v, at);
        }
        if (fit == Fit::Cut) ++outcome_.cut;
      } catch (const RuntimeError&) {
        ++outcome_.emptied;  // a number too wide for its new width
      }
    }
    if (batch.size() + len > kBatchBytes) {
      table_->stage_records(staged, batch);
      staged += static_cast<uint32_t>(batch.size() / len);
      batch.clear();
    }
  }
  if (!batch.empty()) {
    table_->stage_records(staged, batch);
    staged += static_cast<uint32_t>(batch.size() / len);
  }
  table_->commit_staged(staged);
  table_->commit();
  table_.reset();
  outcome_.records = staged;
}

void Rebuild::place_files(const std::string& own_index, std::string& index_aside) {
  const std::string old_dbf = old_.path();
  const std::string old_dbt = old_memo_ ? old_.memo_file_path() : Table::memo_path_for(old_dbf);
  io::FileInfo info;
  if (!own_index.empty() && io_.stat(own_index, info).ok()) {
    const std::string aside = claim_work_name(io_, old_dbf, ".NTX");
    io::Status st = io_.rename(own_index, aside);
    if (!st.ok()) {
      io_.remove(aside);
      io_failure("rename", own_index, st);
    }
    index_aside = aside;
  }
  // A second handle on the old file, to mark it once it is out of the directory.
  io::Handle old_file = io::kNoHandle;
  if (!io_.open(old_dbf, io::kWrite, old_file).ok()) old_file = io::kNoHandle;
  io::Status st;
  if (new_memo_) st = io_.rename(dbt_, old_dbt);
  if (st.ok()) st = io_.rename(dbf_, old_dbf);
  if (!st.ok()) {
    if (old_file != io::kNoHandle) io_.close(old_file);
    // The old table is whole still (a new memo file holds every old text as well).
    if (!index_aside.empty() && io_.rename(index_aside, own_index).ok()) index_aside.clear();
    io_failure("rename", old_dbf, st);
  }
  made_.clear();
  io_.sync_dir(dir_only(old_dbf));
  // A station that opened the old file just before the rename goes back to the name.
  if (old_file != io::kNoHandle) {
    const std::string mark = moved_file_header();
    io_.write_at(old_file, mark.data(), mark.size(), 0);
    io_.close(old_file);
  }
  if (old_memo_ && !new_memo_) io_.remove(old_dbt);
}

RestructureOutcome Rebuild::run(const std::string& own_index, std::string& index_aside) {
  if (fields_.empty())
    throw RuntimeError(ErrorKind::OpenError, "a table needs at least one field").with_subject(old_.path());
  build_new();
  copy_records();
  place_files(own_index, index_aside);
  return outcome_;
}

}  // namespace

std::string claim_work_name(io::FileIO& io, const std::string& path, const char* ext) {
  std::random_device seed;
  std::mt19937 pick(seed() ^ static_cast<unsigned>(::getpid()));
  const std::string dir = dir_prefix(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "~K%06X", static_cast<unsigned>(pick() & 0xFFFFFF));
    const std::string candidate = dir + name + ext;
    io::Handle h;
    const io::Status st = io.open(candidate, io::kWrite | io::kCreate | io::kExclusiveNew, h);
    if (st.ok()) {
      io.close(h);
      return candidate;
    }
    if (st.err != EEXIST) io_failure("create", candidate, st);
  }
  throw RuntimeError(ErrorKind::OpenError, "no free work name").with_subject(dir);
}

RestructureOutcome restructure(io::FileIO& io, Clock& clock, Table& old, const std::vector<FieldSpec>& fields,
                               const std::string& own_index, std::string& index_aside) {
  Rebuild rebuild(io, clock, old, fields);
  return rebuild.run(own_index, index_aside);
}

}  // namespace kova::table
