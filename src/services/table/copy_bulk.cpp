// Bulk appends of a table: records staged past the counted ones in large writes and
// made visible by one header write, as APPEND FROM, COPY TO and SORT TO need.
#include "services/table/dbf_field.h"
#include "services/table/table.h"
#include "services/value/error.h"

namespace kova::table {

void Table::require_bulk() const {
  if (read_only_) throw RuntimeError(ErrorKind::OpenError, "the table is open for reading only").with_subject(path_);
  // The file lock also holds the header lock, so no other station appends meanwhile.
  if (shared() && !locks_->holds_file()) throw RuntimeError(ErrorKind::LockRequired, "APPEND FROM");
}

void Table::stage_records(uint32_t staged, std::string_view records) {
  require_bulk();
  drop_read_ahead();
  if (records.size() % hdr_.record_len != 0)
    throw RuntimeError(ErrorKind::OpenError, "records of the wrong length").with_subject(path_);
  if (staged == 0) {
    read_count();
    trim_uncounted();
  }
  const uint64_t n = records.size() / hdr_.record_len;
  if (uint64_t{count_} + staged + n >= UINT32_MAX - 1)
    throw RuntimeError(ErrorKind::OpenError, "the table holds the most records it can").with_subject(path_);
  // The records and a new end mark behind them; the count stays until the commit.
  std::string bytes;
  bytes.reserve(records.size() + 1);
  bytes.append(records);
  bytes.push_back(static_cast<char>(kEndOfFile));
  io::Status st = io_.write_at(h_, bytes.data(), bytes.size(), hdr_.record_offset(count_ + staged + 1));
  if (!st.ok()) fail("write", st);
  changed_ = true;
}

void Table::commit_staged(uint32_t staged) {
  require_bulk();
  if (staged == 0) return;
  DbfHeader next = hdr_;
  LocalTime now = clock_.now();
  next.year = now.year;
  next.month = now.month;
  next.day = now.day;
  next.count = count_ + staged;
  std::string head = build_count_bytes(next);
  io::Status st = io_.write_at(h_, head.data(), head.size(), 1);
  if (!st.ok()) fail("write", st);
  hdr_ = std::move(next);
  count_ = hdr_.count;
  go(count_);
}

void Table::drop_staged() {
  require_bulk();
  drop_read_ahead();
  read_count();
  const uint64_t end = hdr_.record_offset(count_ + 1);
  io::Status st = io_.truncate(h_, end);
  const char mark = static_cast<char>(kEndOfFile);
  if (st.ok()) st = io_.write_at(h_, &mark, 1, end);
  if (!st.ok()) fail("write", st);
}

uint32_t Table::append_memo(std::string_view text) {
  require_bulk();
  if (text.empty()) return 0;
  if (!memo_) throw RuntimeError(ErrorKind::OpenError, "memo file").with_subject(memo_path_for(path_));
  return memo_->append(text);
}

void Table::read_staged(uint32_t recno, uint32_t n, std::string& out) {
  out.resize(static_cast<size_t>(n) * hdr_.record_len);
  size_t got = 0;
  io::Status st = io_.read_at(h_, out.data(), out.size(), hdr_.record_offset(recno), got);
  if (!st.ok()) fail("read", st);
  if (got != out.size()) throw RuntimeError(ErrorKind::OpenError, "staged records cut short").with_subject(path_);
}

void Table::show_staged(uint32_t recno, std::string_view record) {
  drop_read_ahead();
  buf_.assign(record.substr(0, hdr_.record_len));
  buf_.resize(hdr_.record_len, ' ');
  show_buffer();
  recno_ = recno;
  phantom_ = false;
}

}  // namespace kova::table
