// Byte-range locks of a shared table and their bookkeeping.
#include "services/table/locks.h"

#include <cerrno>

#include "services/value/error.h"

namespace kova::table {

// Turns lock requests into byte-range locks and notes which are held, so a repeated record, file
// or header request returns at once. Requests go through take, which answers a conflict with Busy
// and throws on other failures; a lock is noted only once it is granted. While the file lock is
// held, record and header locks are just noted, since their bytes lie inside its range.
LockResult TableLocks::take(uint64_t start, uint64_t len, io::LockKind kind) {
  io::Status st = io_.lock(h_, start, len, kind);
  if (st.ok()) return LockResult::Ok;
  if (st.err == EAGAIN || st.err == EACCES || st.err == EWOULDBLOCK) return LockResult::Busy;
  if (st.err == ENOLCK)
    throw RuntimeError(ErrorKind::OpenError, "the file system of this table keeps no locks (ENOLCK)")
        .with_subject(path_)
        .with_os_error(st.err);
  throw RuntimeError(ErrorKind::OpenError, "lock").with_subject(path_).with_os_error(st.err);
}

void TableLocks::release(uint64_t start, uint64_t len) {
  // Neighbouring held records leave gaps of length 0, which POSIX byte-range locks would read as
  // everything up to the end of the file.
  if (len == 0) return;
  io::Status st = io_.unlock(h_, start, len);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "unlock").with_subject(path_).with_os_error(st.err);
}

LockResult TableLocks::lock_open(bool exclusive) {
  return take(kLockBase, 1, exclusive ? io::LockKind::Write : io::LockKind::Read);
}

LockResult TableLocks::lock_record(uint32_t recno) {
  if (records_.count(recno)) return LockResult::Ok;
  if (!file_) {
    LockResult r = take(kLockBase + recno, 1, io::LockKind::Write);
    if (r != LockResult::Ok) return r;
  }
  // Noted under the file lock too, so that unlock_file knows to keep this byte.
  records_.insert(recno);
  return LockResult::Ok;
}

LockResult TableLocks::lock_file() {
  if (file_) return LockResult::Ok;
  LockResult r = take(kLockBase + 1, kFileLockLen, read_only_ ? io::LockKind::Read : io::LockKind::Write);
  if (r == LockResult::Ok) file_ = true;
  return r;
}

LockResult TableLocks::lock_header() {
  if (header_) return LockResult::Ok;
  if (!file_) {
    LockResult r = take(kHeaderLockByte, 1, io::LockKind::Write);
    if (r != LockResult::Ok) return r;
  }
  header_ = true;
  return LockResult::Ok;
}

void TableLocks::unlock_record(uint32_t recno) {
  if (!records_.erase(recno)) return;
  if (!file_) release(kLockBase + recno, 1);
}

void TableLocks::unlock_header() {
  if (!header_) return;
  header_ = false;
  if (!file_) release(kHeaderLockByte, 1);
}

void TableLocks::unlock_file() {
  if (!file_) return;
  // Unlock the stretches between the bytes that must stay locked.
  uint64_t from = kLockBase + 1;
  // The set is in ascending order, which keeps at - from from wrapping: with records 3 and 4 held,
  // bytes B + 1 and B + 2 go, then an empty gap, and from ends at B + 5.
  for (uint32_t r : records_) {
    uint64_t at = kLockBase + r;
    release(from, at - from);
    from = at + 1;
  }
  uint64_t end = kLockBase + 1 + kFileLockLen;
  if (header_) {
    release(from, kHeaderLockByte - from);
    from = kHeaderLockByte + 1;
  }
  // With the header lock held, from equals end here and nothing is released.
  release(from, end - from);
  file_ = false;
}

void TableLocks::unlock_all() {
  bool had_file = file_;
  if (had_file) {
    records_.clear();
    // The single release below also frees the record and header bytes, so their notes go too.
    header_ = false;
    release(kLockBase + 1, kFileLockLen);
    file_ = false;
    return;
  }
  for (uint32_t r : records_) release(kLockBase + r, 1);
  records_.clear();
}

}  // namespace kova::table
