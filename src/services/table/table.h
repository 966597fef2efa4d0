// One open dBASE table (.DBF with its .DBT): records through a record buffer, field
// values, appends, deletion marks, pack and zap, locks and the check of its files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/expr/fields.h"
#include "services/files/clock.h"
#include "services/files/io.h"
#include "services/table/dbf_format.h"
#include "services/table/locks.h"
#include "services/table/memo.h"
#include "services/value/value.h"

namespace kova::table {

enum class OpenMode { Shared, Exclusive };

// Outcome of an open: InUse when another station's open or lock refuses ours (the
// work-area layer turns it into NETERR()); every other failure raises an open error.
enum class OpenStatus { Ok, InUse };

struct OpenOptions {
  OpenMode mode = OpenMode::Shared;
  bool read_only = false;  // no writes at all (inspection tools)
};

class Table {
 public:
  // Writes a new empty table (and its memo file when a field is M) over any old one.
  static void create(io::FileIO& io, Clock& clock, const std::string& path, const std::vector<FieldSpec>& fields);
  // The memo file beside a table: the same name with .DBT (.dbt for a lower-case name).
  static std::string memo_path_for(const std::string& dbf_path);
  // The memo file this table has open (its name in the case found on the host), or
  // the one it would have.
  std::string memo_file_path() const;

  static OpenStatus open(io::FileIO& io, Clock& clock, const std::string& path, const OpenOptions& opts,
                         std::unique_ptr<Table>& out);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& path() const { return path_; }
  bool shared() const { return mode_ == OpenMode::Shared; }
  bool read_only() const { return read_only_; }
  const DbfHeader& header() const { return hdr_; }
  const std::vector<FieldDesc>& fields() const { return hdr_.fields; }
  int field_count() const { return static_cast<int>(hdr_.fields.size()); }
  // Index of the field of that name without regard to case, -1 when none.
  int field_index(std::string_view name) const;
  // The same, trying field `hint` first (statements that name the fields in order).
  int field_index(std::string_view name, int hint) const;

  // LASTREC: the records wholly present; a shared table re-reads its header first,
  // unless this open holds the file lock (then no other station can append).
  uint32_t record_count();
  uint32_t recno() const { return recno_; }
  // True on the phantom record after the last (pointer past the end, blank buffer).
  bool at_phantom() const { return phantom_; }
  // Reads record n into the buffer; 0 or past the end gives the phantom record
  // (numbered count + 1).
  void go(uint32_t recno);
  // Reads the current record again from the file (after a lock).
  void reread();
  // Copies up to `n` counted records from record `recno` on (R bytes each, deletion
  // flag first) into `out`, leaving the record buffer and the read-ahead block alone:
  // a pass that only reads the bytes (a dump). Returns how many whole records it
  // copied, fewer when the count or the file ends first; a shared table reads its
  // count again when the range passes the count as last read.
  uint32_t read_records(uint32_t recno, uint32_t n, char* out);
  // Moves in record order (SKIP, scans, a pass in an index that follows entry order)
  // read the records ahead in blocks that grow while the moves stay in order; a
  // jump reads one record. For a pass known to cover many records (index builds,
  // copies) set_read_ahead(true) reads the largest blocks from the first move on.
  // A block holds only counted records and is a snapshot: a lock or unlock through
  // this table, and on a shared table any change, drops it, and a shared table's
  // block serves for 20 ms of the clock at most; reread() always goes to the file.
  void set_read_ahead(bool on);
  bool deleted() const { return !phantom_ && rec_ != nullptr && rec_[0] == static_cast<char>(kDeletedFlag); }

  Value get(int field);
  RawField raw(int field) const;
  // The current record's bytes (deletion flag first), where raw() finds its fields;
  // null before any record is read.
  const char* record_bytes() const { return rec_; }
  // Stores a value in the current record and writes it through at once. A shared
  // table needs the record or file lock ("lock required"). On the phantom record it
  // does nothing, as there is no record to change.
  void put(int field, const Value& v);
  // Stores several values in the current record and writes the record once (REPLACE
  // of many fields). Should a value be refused, the ones before it are still written
  // and the error raised.
  struct FieldValue {
    int field;
    const Value* value;
  };
  void put_many(const std::vector<FieldValue>& values);
  void set_deleted(bool deleted);

  // APPEND BLANK: false when another station holds the file lock or the header lock
  // (NETERR). The new record is current and, on a shared table, locked for us; the
  // record locks held before are released unless the file lock is held.
  bool append_blank();
  // The same, calling `before_count` once the blank record is written and current but
  // before the header counts it (the work area lists it in its indexes there, so a
  // counted record is never missing from one). Should it throw, nothing counts the
  // record and the pointer stays.
  bool append_blank(const std::function<void()>& before_count);

  // ---- bulk appends (APPEND FROM, COPY TO, SORT TO) ----
  // Whole records (R bytes each, deleted flag first) are staged after the last one,
  // `staged` being the number staged before; no reader counts them until
  // commit_staged() writes the new count, and drop_staged() cuts them off again. A
  // shared table needs the file lock ("lock required") from the first stage to the
  // commit or drop. Committing puts the pointer on the last record.
  void stage_records(uint32_t staged, std::string_view records);
  void commit_staged(uint32_t staged);
  void drop_staged();
  // Stores the memo text of a staged record: its first block, 0 for the empty text.
  uint32_t append_memo(std::string_view text);
  // Makes a staged record current from its bytes, so that index keys can be worked
  // out before the count includes it; the next move reads from the file again.
  void show_staged(uint32_t recno, std::string_view record);
  // Reads `n` staged records from record `recno` on into `out` (index builds that
  // list them before the count does).
  void read_staged(uint32_t recno, uint32_t n, std::string& out);

  // Need the table open exclusively ("exclusive required"). Both rebuild the table in
  // a new file and rename it over the old one; ZAP also empties the memo file.
  void pack();
  void zap();
  // What PACK and ZAP need: "exclusive required" on a shared table, an open error on
  // one open for reading only.
  void require_exclusive() const;
  // COMMIT: the table and memo files to disk.
  void commit();

  // LOCK(): the current record (releasing other record locks); true when held.
  // Re-reads the record once locked. Exclusive tables always succeed.
  bool lock_record();
  // Locks one more record without releasing the others.
  bool lock_record_also(uint32_t recno);
  bool lock_file();
  // UNLOCK: every record lock and the file lock.
  void unlock();
  void unlock_record(uint32_t recno);
  void unlock_file();
  const TableLocks& locks() const { return *locks_; }

  // Faults of the table and memo files in plain words; empty when all is well.
  std::vector<std::string> check(size_t max_faults = 100);

  // Told, for long passes over every record (CHECK, PACK), how many of how many records
  // are done; none by default.
  using Progress = std::function<void(uint64_t done, uint64_t total)>;
  void set_progress(Progress progress) { progress_ = std::move(progress); }

 private:
  Table(io::FileIO& io, Clock& clock, std::string path, io::Handle h, const OpenOptions& opts);
  static OpenStatus open_once(io::FileIO& io, Clock& clock, const std::string& path, const OpenOptions& opts,
                              std::unique_ptr<Table>& out, bool& moved);
  void load_header(bool& moved);
  uint32_t read_count();
  // Under the append lock: cuts off what an append that died left past the counted
  // records (staged records never counted) and puts the end mark back.
  void trim_uncounted();
  // The count as last read is the count: the table is ours alone, or its file lock is
  // held, which every append of another station needs (its header lock lies inside).
  bool count_settled() const { return !shared() || locks_->holds_file(); }
  void write_record_bytes(uint32_t recno, size_t from, const std::string& bytes);
  void write_record_bytes(uint32_t recno, size_t from, const char* bytes, size_t len);
  // The stored bytes of a value for a field of `record` (a memo text goes to the memo
  // file here, replacing the text the record names, and its block number is returned).
  std::string stored_form(const FieldDesc& f, const Value& v, const std::string& record);
  void require_change_allowed() const;
  void require_bulk() const;
  void touch_date();
  // Append steps: the lock on the new record `r` (false when another station holds
  // it); the new record shown as current while
  // `before_count` runs, put back should it throw; the header's count and date set to
  // `count` and written, put back should the write fail.
  bool hold_new_record(uint32_t r);
  void show_appended_record(uint32_t r, const std::string& bytes, const std::function<void()>& before_count);
  io::Status write_count(uint32_t count);
  void rebuild(bool keep_live_records);
  // Rebuild steps: the live records appended to `to` (the work file `to_path`) from
  // byte `at` (their count returned); the rebuilt file made the table and the old one
  // (at `real_path`) marked as moved; an empty memo file at `real_memo` in place of the
  // old one, with its owner and mode.
  uint32_t copy_live_records(io::Handle to, const std::string& to_path, uint64_t at);
  void adopt_rebuilt_file(io::Handle rebuilt, const DbfHeader& header, const std::string& real_path);
  void restart_memo_file(const std::string& real_memo, const io::FileInfo& like);
  // Every whole record of the file in order, about a megabyte at a time: `records`
  // holds the stored records from number `first` on.
  void read_in_batches(const std::function<void(uint32_t first, std::string_view records)>& visit);
  // The memo file beside the table, its name in whatever case it has on the host.
  static std::string find_memo_file(io::FileIO& io, const std::string& dbf_path);
  // Opens the memo file as memo_, able to ask which blocks the records name.
  void open_memo(const std::string& memo_path, bool read_only);
  // 1 + the highest memo block below `limit` that a record in the file names, counted
  // or not (0 when none does).
  uint64_t named_memo_end(uint64_t limit);
  // The work file a pack writes beside the table (the file its name resolves to).
  std::string work_file_path() const;
  // Removes a work file that a pack which did not finish left, unless a station holds it.
  void remove_dead_work_file();
  Progress progress_;
  [[noreturn]] void fail(const char* op, io::Status st) const;

  io::FileIO& io_;
  Clock& clock_;
  std::string path_;
  io::Handle h_;
  OpenMode mode_;
  bool read_only_;
  DbfHeader hdr_;
  std::vector<std::string> notes_;  // oddities met while reading the header
  std::string raw_header_;          // the header's H bytes as the file holds them
  std::unique_ptr<TableLocks> locks_;
  std::unique_ptr<MemoFile> memo_;
  uint32_t count_ = 0;         // whole records present, as last read
  uint64_t size_ = 0;          // the file's size, as last read with the count
  bool tail_checked_ = false;  // an exclusive table's tail was trimmed once
  uint32_t recno_ = 0;
  bool phantom_ = true;
  bool changed_ = false;  // written since opened: the update date is due at close
  std::string buf_;
  // The current record's R bytes: the record buffer, or the record's place in the
  // read-ahead block, which a pass reads without a copy per record.
  const char* rec_ = nullptr;
  // The record buffer made to hold the current record, before it changes or before
  // the block it lies in is read anew or freed.
  void own_record() {
    if (rec_ == nullptr || rec_ == buf_.data()) return;
    buf_.assign(rec_, hdr_.record_len);
    rec_ = buf_.data();
  }
  void show_buffer() { rec_ = buf_.data(); }
  std::string edit_;         // put_many()'s copy of the record, kept for its capacity
  bool read_ahead_ = false;  // forced on for a long pass
  std::string ahead_;        // records ahead_first_ .. ahead_first_ + ahead_count_ - 1
  uint32_t ahead_first_ = 0;
  uint32_t ahead_count_ = 0;
  uint32_t last_read_ = 0;     // the record the last go() read from the file or a block
  uint32_t in_order_ = 0;      // moves in a row each to the record after the last
  uint32_t ahead_span_ = 0;    // records the next block reads; doubles while in order
  int64_t ahead_read_ms_ = 0;  // when a shared table's block was read
  static constexpr int64_t kSharedBlockMs = 20;
  void drop_read_ahead() {
    ahead_count_ = 0;
    in_order_ = 0;
    ahead_span_ = 0;
  }
  bool from_read_ahead(uint32_t recno);
};

}  // namespace kova::table
