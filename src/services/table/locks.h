// The lock bytes of a shared table: open mode, record and file locks as byte-range
// locks past any data, and the set of locks each open table holds.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "services/files/io.h"

namespace kova::table {

// Lock bytes sit at B and above, where no table grows: B itself is the open mode
// (read lock = shared open, write lock = exclusive open), B + r locks record r, and
// [B + 1, B + 1 + 2^32) is the file lock. The last byte of that range, B + 2^32,
// which no record number reaches, is the header lock taken for appends.
inline constexpr uint64_t kLockBase = uint64_t{1} << 40;
inline constexpr uint64_t kFileLockLen = uint64_t{1} << 32;
inline constexpr uint64_t kHeaderLockByte = kLockBase + kFileLockLen;

enum class LockResult {
  Ok,
  Busy,  // another station (or another open in this process) holds a conflicting lock
};

// The locks one open of a table holds. Never waits: a conflict answers Busy at once.
// A file system that keeps no locks (ENOLCK) or any other failure raises an error.
class TableLocks {
 public:
  // A table open for reading only takes its file lock as a read lock (a file open for
  // reading takes no other kind): it still keeps every writer out while it holds it.
  TableLocks(io::FileIO& io, io::Handle h, std::string path, bool read_only = false)
      : io_(io), h_(h), path_(std::move(path)), read_only_(read_only) {}

  LockResult lock_open(bool exclusive);
  LockResult lock_record(uint32_t recno);
  LockResult lock_file();
  LockResult lock_header();

  // Releasing a record while the file lock is held only forgets it: its byte is part
  // of the file lock until that goes.
  void unlock_record(uint32_t recno);
  // Releases the file lock but keeps the record and header locks still held, by
  // unlocking only the gaps between them (an unlock of the whole range would drop
  // them too, and re-taking them afterwards would leave a window for others).
  void unlock_file();
  void unlock_header();
  // Every record lock and the file lock; the open lock stays.
  void unlock_all();

  bool holds_record(uint32_t recno) const { return file_ || records_.count(recno) != 0; }
  bool holds_record_lock(uint32_t recno) const { return records_.count(recno) != 0; }
  bool holds_file() const { return file_; }
  bool holds_header() const { return header_ || file_; }
  const std::set<uint32_t>& records() const { return records_; }

 private:
  LockResult take(uint64_t start, uint64_t len, io::LockKind kind);
  void release(uint64_t start, uint64_t len);

  io::FileIO& io_;
  io::Handle h_;
  std::string path_;
  bool read_only_ = false;
  std::set<uint32_t> records_;
  bool file_ = false;
  bool header_ = false;
};

}  // namespace kova::table
