// Opening, reading and changing one table through its record buffer.
#include "services/table/table.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>

#include "services/table/dbf_field.h"
#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::table {

// How long a memo write waits for an appender's header lock.
constexpr int64_t kMemoLockWaitMs = 10'000;

Table::Table(io::FileIO& io, Clock& clock, std::string path, io::Handle h, const OpenOptions& opts)
    : io_(io),
      clock_(clock),
      path_(std::move(path)),
      h_(h),
      mode_(opts.read_only ? OpenMode::Shared : opts.mode),
      read_only_(opts.read_only),
      locks_(std::make_unique<TableLocks>(io, h, path_, opts.read_only)) {}

Table::~Table() {
  try {
    if (changed_ && !read_only_) touch_date();
  } catch (...) {
    // Closing never throws; the date of last update is a courtesy.
  }
  memo_.reset();
  if (h_ != io::kNoHandle) io_.close(h_);
}

void Table::fail(const char* op, io::Status st) const {
  throw RuntimeError(ErrorKind::OpenError, op).with_subject(path_).with_os_error(st.err);
}

std::string Table::memo_path_for(const std::string& dbf_path) {
  size_t slash = dbf_path.find_last_of('/');
  size_t dot = dbf_path.find_last_of('.');
  std::string stem =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? dbf_path.substr(0, dot) : dbf_path;
  std::string ext = dbf_path.substr(stem.size());
  bool lower_case = !ext.empty() && ext != ".DBF" && text::lower(ext) == ext;
  return stem + (lower_case ? ".dbt" : ".DBT");
}

void Table::create(io::FileIO& io, Clock& clock, const std::string& path, const std::vector<FieldSpec>& fields) {
  DbfHeader h = layout_header(fields, path);
  LocalTime now = clock.now();
  h.year = now.year;
  h.month = now.month;
  h.day = now.day;
  std::string bytes = build_header(h);
  bytes.push_back(static_cast<char>(kEndOfFile));
  io::Handle fh;
  io::Status st = io.open(path, io::kWrite | io::kCreate, fh);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "create").with_subject(path).with_os_error(st.err);
  // An old table of that name is replaced only when nobody has it open.
  st = io.lock(fh, kLockBase, 1, io::LockKind::Write);
  if (!st.ok()) {
    io.close(fh);
    throw RuntimeError(ErrorKind::OpenError,
                       st.err == ENOLCK ? "the file system keeps no locks (ENOLCK)" : "the table is in use elsewhere")
        .with_subject(path)
        .with_os_error(st.err);
  }
  try {
    if (h.has_memo()) MemoFile::create(io, memo_path_for(path));
  } catch (...) {
    io.close(fh);
    throw;
  }
  st = io.truncate(fh, 0);
  if (st.ok()) st = io.write_at(fh, bytes.data(), bytes.size(), 0);
  if (st.ok()) st = io.sync(fh);
  io.close(fh);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "write").with_subject(path).with_os_error(st.err);
}

OpenStatus Table::open(io::FileIO& io, Clock& clock, const std::string& path, const OpenOptions& opts,
                       std::unique_ptr<Table>& out) {
  // A pack or zap elsewhere may replace the file between our open and our lock.
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool moved = false;
    OpenStatus st = open_once(io, clock, path, opts, out, moved);
    if (!moved) return st;
  }
  return OpenStatus::InUse;
}

OpenStatus Table::open_once(io::FileIO& io, Clock& clock, const std::string& path, const OpenOptions& opts,
                            std::unique_ptr<Table>& out, bool& moved) {
  out.reset();
  io::Handle fh;
  io::Status st = io.open(path, opts.read_only ? io::kRead : io::kWrite, fh);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(path).with_os_error(st.err);
  std::unique_ptr<Table> t(new Table(io, clock, path, fh, opts));
  if (t->locks_->lock_open(t->mode_ == OpenMode::Exclusive) == LockResult::Busy) return OpenStatus::InUse;
  t->load_header(moved);
  if (moved) return OpenStatus::InUse;
  if (t->mode_ == OpenMode::Exclusive) t->remove_dead_work_file();
  if (t->hdr_.has_memo()) {
    t->open_memo(find_memo_file(io, path), opts.read_only);
  }
  t->go(1);
  out = std::move(t);
  return OpenStatus::Ok;
}

std::string Table::find_memo_file(io::FileIO& io, const std::string& dbf_path) {
  const std::string memo = memo_path_for(dbf_path);
  io::FileInfo info;
  if (io.stat(memo, info).ok()) return memo;
  // Files copied from DOS or renamed by other tools keep whatever letter case they
  // had: the memo file is looked up without regard to case, as DOS looks up names.
  const size_t slash = memo.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : memo.substr(0, slash + 1);
  const std::string name = text::upper(slash == std::string::npos ? memo : memo.substr(slash + 1));
  std::vector<io::DirEntry> entries;
  if (!io.list(dir, entries).ok()) return memo;
  for (const io::DirEntry& e : entries)
    if (!e.info.is_dir && text::upper(e.name) == name)
      return slash == std::string::npos ? e.name : memo.substr(0, slash + 1) + e.name;
  return memo;
}

std::string Table::memo_file_path() const { return memo_ ? memo_->path() : memo_path_for(path_); }

void Table::open_memo(const std::string& memo_path, bool read_only) {
  memo_ = MemoFile::open(io_, memo_path, read_only);
  memo_->set_named_end([this](uint64_t limit) { return named_memo_end(limit); });
}

uint64_t Table::named_memo_end(uint64_t limit) {
  uint64_t size = 0;
  io::Status st = io_.size(h_, size);
  if (!st.ok()) fail("size", st);
  const uint64_t present =
      std::min<uint64_t>(size > hdr_.header_len ? (size - hdr_.header_len) / hdr_.record_len : 0, UINT32_MAX);
  const uint64_t batch = std::max<uint64_t>(1, (1u << 20) / hdr_.record_len);
  uint64_t end = 0;
  std::string in;
  for (uint64_t first = 1; first <= present; first += batch) {
    in.resize(static_cast<size_t>(std::min(batch, present - first + 1) * hdr_.record_len));
    size_t got = 0;
    st = io_.read_at(h_, in.data(), in.size(), hdr_.record_offset(static_cast<uint32_t>(first)), got);
    if (!st.ok()) fail("read", st);
    for (size_t at = 0; at + hdr_.record_len <= got; at += hdr_.record_len)
      for (const FieldDesc& f : hdr_.fields) {
        if (f.type != 'M') continue;
        const uint32_t block = memo_block(std::string_view(in.data() + at + f.offset, static_cast<size_t>(f.len)));
        if (block < limit && block >= end) end = uint64_t{block} + 1;
      }
  }
  return end;
}

void Table::load_header(bool& moved) {
  uint64_t size = 0;
  io::Status st = io_.size(h_, size);
  if (!st.ok()) fail("size", st);
  std::string head(static_cast<size_t>(std::min<uint64_t>(size, 65536)), '\0');
  size_t got = 0;
  st = io_.read_at(h_, head.data(), head.size(), 0, got);
  if (!st.ok()) fail("read", st);
  head.resize(got);
  moved = is_moved_file_header(head);
  if (moved) return;
  notes_.clear();
  hdr_ = parse_header(head, size, path_, &notes_);
  raw_header_ = head.substr(0, hdr_.header_len);
  count_ = static_cast<uint32_t>(std::min<uint64_t>(hdr_.count, (size - hdr_.header_len) / hdr_.record_len));
  size_ = size;
}

uint32_t Table::read_count() {
  uint8_t first[12] = {};
  size_t got = 0;
  io::Status st = io_.read_at(h_, first, sizeof first, 0, got);
  if (!st.ok()) fail("read", st);
  uint64_t size = 0;
  st = io_.size(h_, size);
  if (!st.ok()) fail("size", st);
  uint32_t claimed = got == sizeof first ? header_count(first) : 0;
  hdr_.count = claimed;
  uint64_t whole = size > hdr_.header_len ? (size - hdr_.header_len) / hdr_.record_len : 0;
  count_ = static_cast<uint32_t>(std::min<uint64_t>(claimed, whole));
  size_ = size;
  return count_;
}

void Table::trim_uncounted() {
  if (!shared() && tail_checked_) return;  // nobody else appends to an exclusive table
  if (!shared()) read_count();
  tail_checked_ = true;
  // A header that counts more than the file holds is a damage for the check to name,
  // not a tail to cut.
  if (hdr_.count != count_) return;
  const uint64_t end = hdr_.record_offset(count_ + 1);
  if (size_ <= end + 1) return;
  io::Status st = io_.truncate(h_, end);
  const char mark = static_cast<char>(kEndOfFile);
  if (st.ok()) st = io_.write_at(h_, &mark, 1, end);
  if (!st.ok()) fail("write", st);
  size_ = end + 1;
}

namespace {

// Field names are ASCII letters, digits and '_': an ASCII case fold does, and it
// spares the locale's toupper on every REPLACE.
}  // namespace

int Table::field_index(std::string_view name) const {
  for (size_t i = 0; i < hdr_.fields.size(); ++i)
    if (text::iequal(hdr_.fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

int Table::field_index(std::string_view name, int hint) const {
  if (hint >= 0 && hint < field_count() && text::iequal(hdr_.fields[static_cast<size_t>(hint)].name, name)) return hint;
  return field_index(name);
}

uint32_t Table::record_count() {
  if (!count_settled()) read_count();
  return count_;
}

void Table::go(uint32_t recno) {
  if (!count_settled() && (recno > count_ || recno == 0)) read_count();
  if (recno >= 1 && recno <= count_ && from_read_ahead(recno)) return;
  if (recno >= 1 && recno <= count_) {
    buf_.assign(hdr_.record_len, ' ');
    show_buffer();
    size_t got = 0;
    io::Status st = io_.read_at(h_, buf_.data(), buf_.size(), hdr_.record_offset(recno), got);
    if (!st.ok()) fail("read", st);
    if (got == buf_.size()) {
      recno_ = recno;
      phantom_ = false;
      return;
    }
    read_count();  // the file became shorter than the header said
  }
  recno_ = count_ + 1;
  phantom_ = true;
  buf_.assign(hdr_.record_len, ' ');
  show_buffer();
}

void Table::reread() {
  drop_read_ahead();
  if (!phantom_) go(recno_);
}

uint32_t Table::read_records(uint32_t recno, uint32_t n, char* out) {
  if (recno == 0 || n == 0) return 0;
  if (!count_settled() && (recno > count_ || n > count_ - recno + 1)) read_count();
  if (recno > count_) return 0;
  n = std::min(n, count_ - recno + 1);
  size_t got = 0;
  io::Status st = io_.read_at(h_, out, static_cast<size_t>(n) * hdr_.record_len, hdr_.record_offset(recno), got);
  if (!st.ok()) fail("read", st);
  return static_cast<uint32_t>(got / hdr_.record_len);
}

void Table::set_read_ahead(bool on) {
  read_ahead_ = on;
  drop_read_ahead();
  if (!on) {
    own_record();
    ahead_ = std::string();
  }
}

bool Table::from_read_ahead(uint32_t recno) {
  // Blocks start at a few records and double while the moves stay in order, up to
  // 64 KiB, so a pass reads large blocks and a lone SKIP reads little more than its
  // record. A pass set up as one (index builds, copies) reads 256 KiB at a time: fewer
  // calls into the system, and a block that still stays in the cache while it is used.
  constexpr uint32_t kFirstSpan = 8;
  const size_t len = hdr_.record_len;
  const uint32_t max_span = std::max<uint32_t>(1, (1u << 16) / hdr_.record_len);
  const uint32_t pass_span = std::max<uint32_t>(1, (1u << 18) / hdr_.record_len);
  const bool next_in_order = last_read_ != 0 && recno == last_read_ + 1;
  in_order_ = next_in_order ? in_order_ + 1 : 0;
  last_read_ = recno;
  // Other stations change a shared table between our moves: its block also serves
  // only for a moment, so a record another station wrote a moment ago is read anew.
  // Under the file lock no other station can change a record: the block holds.
  const bool expired = !count_settled() && ahead_count_ > 0 && clock_.ticks_ms() - ahead_read_ms_ > kSharedBlockMs;
  if (expired || recno < ahead_first_ || recno >= ahead_first_ + ahead_count_) {
    ahead_count_ = 0;
    if (read_ahead_) {
      ahead_span_ = pass_span;
    } else if (in_order_ >= 2) {
      ahead_span_ = ahead_span_ == 0 ? kFirstSpan : std::min(max_span, ahead_span_ * 2);
    } else {
      ahead_span_ = 0;
      return false;  // a jump: one record is read
    }
    // Only counted records: the count was read again above whenever it could have grown.
    own_record();
    uint32_t n = std::min(count_ - recno + 1, ahead_span_);
    ahead_.resize(static_cast<size_t>(n) * len);
    size_t got = 0;
    io::Status st = io_.read_at(h_, ahead_.data(), ahead_.size(), hdr_.record_offset(recno), got);
    if (!st.ok()) fail("read", st);
    ahead_first_ = recno;
    ahead_count_ = static_cast<uint32_t>(got / len);
    if (!count_settled()) ahead_read_ms_ = clock_.ticks_ms();
    if (ahead_count_ == 0) return false;
  }
  rec_ = ahead_.data() + static_cast<size_t>(recno - ahead_first_) * len;
  recno_ = recno;
  phantom_ = false;
  return true;
}

Value Table::get(int field) {
  if (field < 0 || field >= field_count()) throw RuntimeError(ErrorKind::ExpressionError, "FIELD(_1)");
  const FieldDesc& f = hdr_.fields[static_cast<size_t>(field)];
  const char* bytes = rec_ + f.offset;
  if (f.type == 'M') {
    uint32_t block = memo_block(std::string_view(bytes, static_cast<size_t>(f.len)));
    return Value::memo(memo_ ? memo_->read(block) : std::string());
  }
  return decode_field(f, bytes);
}

RawField Table::raw(int field) const {
  const FieldDesc& f = hdr_.fields.at(static_cast<size_t>(field));
  return RawField{rec_ + f.offset, f.len, f.dec, f.type};
}

void Table::require_change_allowed() const {
  if (read_only_) throw RuntimeError(ErrorKind::OpenError, "the table is open for reading only").with_subject(path_);
  if (shared() && !phantom_ && !locks_->holds_record(recno_)) throw RuntimeError(ErrorKind::LockRequired);
}

void Table::require_exclusive() const {
  if (read_only_) throw RuntimeError(ErrorKind::OpenError, "the table is open for reading only").with_subject(path_);
  if (shared()) throw RuntimeError(ErrorKind::ExclusiveRequired);
}

void Table::write_record_bytes(uint32_t recno, size_t from, const std::string& bytes) {
  write_record_bytes(recno, from, bytes.data(), bytes.size());
}

void Table::write_record_bytes(uint32_t recno, size_t from, const char* bytes, size_t len) {
  // The buffer takes the new bytes only once they are on their way to the disk, so a
  // failed write leaves the record as the file has it.
  if (shared()) drop_read_ahead();
  io::Status st = io_.write_at(h_, bytes, len, hdr_.record_offset(recno) + from);
  if (!st.ok()) {
    drop_read_ahead();
    fail("write", st);
  }
  if (recno == recno_) {
    own_record();
    std::memcpy(buf_.data() + from, bytes, len);
  }
  // Nobody else writes an exclusive table: its block stays true once it has the bytes.
  if (ahead_count_ > 0 && recno >= ahead_first_ && recno < ahead_first_ + ahead_count_)
    std::memcpy(ahead_.data() + static_cast<size_t>(recno - ahead_first_) * hdr_.record_len + from, bytes, len);
  changed_ = true;
}

std::string Table::stored_form(const FieldDesc& f, const Value& v, const std::string& record) {
  if (f.type != 'M') return encode_field(f, v);
  if (!v.is_text()) throw RuntimeError(ErrorKind::TypeMismatch, "REPLACE " + f.name + " WITH _1", {v}).as_statement();
  if (!memo_) throw RuntimeError(ErrorKind::OpenError, "memo file").with_subject(memo_path_for(path_));
  uint32_t old = memo_block(std::string_view(record.data() + f.offset, static_cast<size_t>(f.len)));
  bool took = false;
  if (shared() && !locks_->holds_header()) {
    // Appenders hold the header lock only for a moment; wait a little for it. A
    // moment can last seconds on a loaded machine (a holder not scheduled): the wait
    // is measured on the clock, up to 10 s, before the memo file counts as busy.
    const int64_t until = clock_.ticks_ms() + kMemoLockWaitMs;
    for (;;) {
      took = locks_->lock_header() == LockResult::Ok;
      if (took || clock_.ticks_ms() >= until) break;
      clock_.sleep_ms(5);
    }
    if (!took) throw RuntimeError(ErrorKind::LockRequired, "memo file busy");
  }
  uint32_t block;
  try {
    block = memo_->replace(old, v.text());
  } catch (...) {
    if (took) locks_->unlock_header();
    throw;
  }
  if (took) locks_->unlock_header();
  // Tables from elsewhere may give a memo field another width than 10: the number is
  // right-aligned in the field's own width, never written past it.
  std::string text = memo_field_text(block);
  const size_t width = static_cast<size_t>(f.len);
  if (text.size() < width) return std::string(width - text.size(), ' ') + text;
  const size_t cut = text.size() - width;
  if (text.find_first_not_of(' ') < cut)
    throw RuntimeError(ErrorKind::OpenError, "memo block number too wide for field " + f.name).with_subject(path_);
  return text.substr(cut);
}

void Table::put(int field, const Value& v) {
  if (field < 0 || field >= field_count()) throw RuntimeError(ErrorKind::ExpressionError, "FIELD(_1)");
  require_change_allowed();
  if (phantom_) return;
  const FieldDesc& f = hdr_.fields[static_cast<size_t>(field)];
  own_record();
  write_record_bytes(recno_, static_cast<size_t>(f.offset), stored_form(f, v, buf_));
}

void Table::put_many(const std::vector<FieldValue>& values) {
  for (const FieldValue& fv : values)
    if (fv.field < 0 || fv.field >= field_count()) throw RuntimeError(ErrorKind::ExpressionError, "FIELD(_1)");
  require_change_allowed();
  if (phantom_ || values.empty()) return;
  // The new bytes gather in a copy of the record; the span they cover is written once.
  std::string& record = edit_;
  own_record();
  record.assign(buf_);
  size_t lo = record.size(), hi = 0;
  auto write_span = [&] {
    if (lo < hi) write_record_bytes(recno_, lo, record.data() + lo, hi - lo);
  };
  for (const FieldValue& fv : values) {
    const FieldDesc& f = hdr_.fields[static_cast<size_t>(fv.field)];
    const size_t at = static_cast<size_t>(f.offset);
    try {
      if (f.type == 'M') {
        const std::string bytes = stored_form(f, *fv.value, record);
        std::memcpy(record.data() + at, bytes.data(), bytes.size());
      } else {
        encode_field_into(f, *fv.value, record.data() + at);
      }
    } catch (...) {
      write_span();  // the values before the refused one count
      throw;
    }
    lo = std::min(lo, at);
    hi = std::max(hi, at + static_cast<size_t>(f.len));
  }
  write_span();
}

void Table::set_deleted(bool deleted) {
  require_change_allowed();
  if (phantom_) return;
  write_record_bytes(recno_, 0, std::string(1, static_cast<char>(deleted ? kDeletedFlag : kLiveFlag)));
}

void Table::touch_date() {
  LocalTime now = clock_.now();
  hdr_.year = now.year;
  hdr_.month = now.month;
  hdr_.day = now.day;
  std::string date = build_count_bytes(hdr_).substr(0, 3);
  io::Status st = io_.write_at(h_, date.data(), date.size(), 1);
  if (!st.ok()) fail("write", st);
}

bool Table::append_blank() { return append_blank({}); }

bool Table::append_blank(const std::function<void()>& before_count) {
  if (read_only_) throw RuntimeError(ErrorKind::OpenError, "the table is open for reading only").with_subject(path_);
  drop_read_ahead();
  bool took_header = false;
  if (shared() && !locks_->holds_header()) {
    if (locks_->lock_header() == LockResult::Busy) return false;
    took_header = true;
  }
  struct HeaderGuard {
    TableLocks& locks;
    bool held;
    ~HeaderGuard() {
      if (held) try {
          locks.unlock_header();
        } catch (...) {}
    }
  } guard{*locks_, took_header};

  // Nobody else appends to an exclusive table: its count is the one we keep.
  uint32_t n = shared() ? read_count() : count_;
  trim_uncounted();
  if (n >= UINT32_MAX - 1)
    throw RuntimeError(ErrorKind::OpenError, "the table holds the most records it can").with_subject(path_);
  uint32_t r = n + 1;
  if (!hold_new_record(r)) return false;
  // The record and the end mark first, then the count: a crash in between leaves a
  // record that no header counts, never a count without its record.
  std::string bytes;
  bytes.reserve(hdr_.record_len + 1);
  bytes.assign(hdr_.record_len, ' ');
  bytes.push_back(static_cast<char>(kEndOfFile));
  io::Status st = io_.write_at(h_, bytes.data(), bytes.size(), hdr_.record_offset(r));
  if (st.ok() && before_count) show_appended_record(r, bytes, before_count);
  if (st.ok()) st = write_count(r);
  if (!st.ok()) {
    // Nothing counts the record: it is not ours to hold, and the pointer stays.
    if (shared()) locks_->unlock_record(r);
    fail("write", st);
  }
  changed_ = true;
  count_ = r;
  recno_ = r;
  phantom_ = false;
  bytes.pop_back();
  buf_ = std::move(bytes);
  show_buffer();
  return true;
}

bool Table::hold_new_record(uint32_t r) {
  if (!shared()) return true;
  if (locks_->holds_file()) {
    locks_->lock_record(r);
    return true;
  }
  // As LOCK() does: the new record becomes the one record we hold.
  std::set<uint32_t> held = locks_->records();
  if (locks_->lock_record(r) == LockResult::Busy) return false;
  for (uint32_t old : held) locks_->unlock_record(old);
  return true;
}

void Table::show_appended_record(uint32_t r, const std::string& bytes, const std::function<void()>& before_count) {
  // The caller sees the new record as current while it lists it elsewhere.
  own_record();
  std::string was_buf = std::move(buf_);
  const uint32_t was_recno = recno_;
  const bool was_phantom = phantom_;
  buf_.assign(bytes, 0, hdr_.record_len);
  show_buffer();
  recno_ = r;
  phantom_ = false;
  try {
    before_count();
  } catch (...) {
    buf_ = std::move(was_buf);
    show_buffer();
    recno_ = was_recno;
    phantom_ = was_phantom;
    if (shared()) locks_->unlock_record(r);
    throw;
  }
}

io::Status Table::write_count(uint32_t count) {
  // The header changes in place (no copy of its field list) and is put back should
  // the write fail.
  struct Counts {
    int year, month, day;
    uint32_t count;
  } const was{hdr_.year, hdr_.month, hdr_.day, hdr_.count};
  const LocalTime now = clock_.now();
  hdr_.year = now.year;
  hdr_.month = now.month;
  hdr_.day = now.day;
  hdr_.count = count;
  const std::string head = build_count_bytes(hdr_);
  const io::Status st = io_.write_at(h_, head.data(), head.size(), 1);
  if (!st.ok()) {
    hdr_.year = was.year;
    hdr_.month = was.month;
    hdr_.day = was.day;
    hdr_.count = was.count;
  }
  return st;
}

void Table::commit() {
  if (read_only_) return;
  io::Status st = io_.sync(h_);
  if (!st.ok()) fail("sync", st);
  if (memo_) memo_->sync();
}

bool Table::lock_record() {
  if (!shared()) return true;
  if (phantom_) return false;
  if (!locks_->holds_file()) {
    std::set<uint32_t> held = locks_->records();
    for (uint32_t r : held)
      if (r != recno_) locks_->unlock_record(r);
  }
  if (locks_->lock_record(recno_) == LockResult::Busy) return false;
  reread();
  return true;
}

bool Table::lock_record_also(uint32_t recno) {
  drop_read_ahead();
  if (!shared()) return true;
  if (recno == 0 || recno > record_count()) return false;
  if (locks_->lock_record(recno) == LockResult::Busy) return false;
  if (recno == recno_) reread();
  return true;
}

bool Table::lock_file() {
  drop_read_ahead();
  if (!shared()) return true;
  if (locks_->lock_file() == LockResult::Busy) return false;
  read_count();
  reread();
  return true;
}

void Table::unlock() {
  drop_read_ahead();
  if (shared()) locks_->unlock_all();
}

void Table::unlock_record(uint32_t recno) {
  drop_read_ahead();
  if (shared()) locks_->unlock_record(recno);
}

void Table::unlock_file() {
  drop_read_ahead();
  if (shared()) locks_->unlock_file();
}

}  // namespace kova::table
