// Fault injection over the I/O seam.
#include "services/files/fault_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kova::io {

// Wraps another FileIO and decides for each call whether it goes through, gets an injected error
// or ends the writer. Most operations go through run, which asks judge first and touches the inner
// FileIO only when the verdict is clear; close and write_at do these steps themselves because they
// may still act on the inner file when the verdict is bad. finish logs the outcome, so refused
// calls appear in the log too. The arming calls restart the count, but only reset clears a crash.
// `paths_` remembers the path of each open handle, so handle calls can be filtered and logged by
// file.
const char* op_name(Op op) {
  switch (op) {
    case kOpOpen: return "open";
    case kOpClose: return "close";
    case kOpRead: return "read";
    case kOpWrite: return "write";
    case kOpSize: return "size";
    case kOpTruncate: return "truncate";
    case kOpSync: return "sync";
    case kOpLock: return "lock";
    case kOpUnlock: return "unlock";
    case kOpRename: return "rename";
    case kOpRemove: return "remove";
    case kOpStat: return "stat";
    case kOpList: return "list";
    case kOpMkdir: return "mkdir";
    case kOpSyncDir: return "sync_dir";
    case kOpOwner: return "keep_owner";
    default: return "?";
  }
}

// With n = 3 and `persistent` false, counted calls 1 and 2 pass, 3 fails and 4 passes again; with
// `persistent` true, 4 and later fail as well. The filter set by count_only stays in force.
void FaultIO::fail_at(uint64_t n, int err, bool persistent) {
  mode_ = Mode::Fail;
  count_ = 0;
  trigger_ = n;
  err_ = err;
  persistent_ = persistent;
}

// Does not clear `crashed_`, so after an earlier crash reset must come first or changing calls are
// still refused.
void FaultIO::crash_at(uint64_t n, size_t keep_bytes) {
  mode_ = Mode::Crash;
  count_ = 0;
  trigger_ = n;
  keep_bytes_ = keep_bytes;
}

void FaultIO::exit_at(uint64_t n, size_t keep_bytes, int code) {
  mode_ = Mode::Exit;
  count_ = 0;
  trigger_ = n;
  keep_bytes_ = keep_bytes;
  exit_code_ = code;
}

// `paths_` is kept, because handles opened before the reset may still be in use and need their
// names. The old trigger and error stay too, but mean nothing in Pass mode.
void FaultIO::reset() {
  mode_ = Mode::Pass;
  counted_ops_ = kOpAll;
  path_part_.clear();
  count_ = 0;
  crashed_ = false;
  log_.clear();
}

size_t FaultIO::count_of(Op op) const {
  return static_cast<size_t>(std::count_if(log_.begin(), log_.end(), [op](const CallRecord& r) { return r.op == op; }));
}

// Open counts as a change because it can create or truncate; FaultIO::open lets plain reading
// opens past this check after a crash.
bool FaultIO::changes_disk(Op op) {
  return (op &
          (kOpWrite | kOpTruncate | kOpSync | kOpRename | kOpRemove | kOpMkdir | kOpSyncDir | kOpOpen | kOpOwner)) != 0;
}

FaultIO::Verdict FaultIO::judge(Op op, const std::string& path) {
  // A dead writer changes nothing more; closing still releases what it held, as the
  // host does for a process that ends.
  if (crashed_ && changes_disk(op)) return Verdict{EIO, false};
  // Calls outside the filter return before the count moves, so they can never be the one that
  // triggers.
  if (!(counted_ops_ & op)) return {};
  if (!path_part_.empty() && path.find(path_part_) == std::string::npos) return {};
  ++count_;
  switch (mode_) {
    case Mode::Pass: return {};
    case Mode::Fail:
      if (count_ == trigger_ || (persistent_ && count_ > trigger_)) return Verdict{err_, false};
      return {};
    case Mode::Crash:
    case Mode::Exit:
      if (count_ == trigger_) return Verdict{0, true};
      return {};
  }
  return {};
}

void FaultIO::die() {
  // _exit runs no destructors or atexit handlers and flushes no stdio buffers, which is what a
  // sudden death looks like to the files.
  if (mode_ == Mode::Exit) ::_exit(exit_code_);
  crashed_ = true;
  throw SimulatedCrash{};
}

Status FaultIO::finish(CallRecord rec, Status st) {
  rec.err = st.err;
  log_.push_back(std::move(rec));
  return st;
}

std::string FaultIO::path_of(Handle h) const {
  auto it = paths_.find(h);
  return it == paths_.end() ? std::string() : it->second;
}

Status FaultIO::open(const std::string& path, unsigned flags, Handle& out) {
  out = kNoHandle;
  auto do_open = [&] {
    Status st = inner_.open(path, flags, out);
    // Only a successful open yields a handle worth remembering; a failed one leaves `paths_`
    // alone.
    if (st.ok()) paths_[out] = path;
    return st;
  };
  // Opening to read changes nothing, so a dead writer's files can still be inspected.
  if (crashed_ && !(flags & (kWrite | kCreate | kTruncate | kExclusiveNew)))
    return finish(CallRecord{kOpOpen, path}, do_open());
  return run(kOpOpen, CallRecord{kOpOpen, path}, do_open);
}

Status FaultIO::close(Handle h) {
  CallRecord rec{kOpClose, path_of(h)};
  // The record above must take the path first, since path_of finds nothing once the entry is gone.
  paths_.erase(h);
  // The descriptor is released even when the close reports an error, as on the host.
  Verdict v = crashed_ ? Verdict{} : judge(kOpClose, rec.path);
  Status st = inner_.close(h);
  if (v.die) {
    // Logged before die, which does not return.
    finish(rec, Status{EIO});
    die();
  }
  // An injected error replaces the real result, although the inner handle is already closed.
  return finish(rec, v.err ? Status{v.err} : st);
}

Status FaultIO::read_at(Handle h, void* buf, size_t n, uint64_t off, size_t& got) {
  // Cleared here so that an injected failure, which skips the inner read, does not leave an old
  // count with the caller.
  got = 0;
  return run(kOpRead, CallRecord{kOpRead, path_of(h), off, n}, [&] { return inner_.read_at(h, buf, n, off, got); });
}

Status FaultIO::write_at(Handle h, const void* buf, size_t n, uint64_t off) {
  CallRecord rec{kOpWrite, path_of(h), off, n};
  Verdict v = judge(kOpWrite, rec.path);
  if (v.die) {
    // The torn write: only the first bytes reach the disk before the writer dies.
    size_t keep = std::min(keep_bytes_, n);
    // With `keep_bytes_` = 4 and a write of 10 bytes, 4 are written; with 0 the file is untouched.
    // The result is ignored because the call is logged as EIO either way.
    if (keep > 0) inner_.write_at(h, buf, keep, off);
    finish(rec, Status{EIO});
    die();
  }
  if (v.err) return finish(rec, Status{v.err});
  return finish(rec, inner_.write_at(h, buf, n, off));
}

Status FaultIO::size(Handle h, uint64_t& out) {
  return run(kOpSize, CallRecord{kOpSize, path_of(h)}, [&] { return inner_.size(h, out); });
}

Status FaultIO::truncate(Handle h, uint64_t new_size) {
  // The record holds the new size in its offset field and leaves the length 0.
  return run(kOpTruncate, CallRecord{kOpTruncate, path_of(h), new_size, 0},
             [&] { return inner_.truncate(h, new_size); });
}

Status FaultIO::sync(Handle h) {
  return run(kOpSync, CallRecord{kOpSync, path_of(h)}, [&] { return inner_.sync(h); });
}

Status FaultIO::lock(Handle h, uint64_t start, uint64_t len, LockKind kind) {
  return run(kOpLock, CallRecord{kOpLock, path_of(h), start, len}, [&] { return inner_.lock(h, start, len, kind); });
}

Status FaultIO::unlock(Handle h, uint64_t start, uint64_t len) {
  return run(kOpUnlock, CallRecord{kOpUnlock, path_of(h), start, len}, [&] { return inner_.unlock(h, start, len); });
}

Status FaultIO::rename(const std::string& from, const std::string& to) {
  // Both names go into the path, so a `path_part_` filter matches a rename by its source or its
  // target.
  return run(kOpRename, CallRecord{kOpRename, from + " -> " + to}, [&] { return inner_.rename(from, to); });
}

Status FaultIO::remove(const std::string& path) {
  return run(kOpRemove, CallRecord{kOpRemove, path}, [&] { return inner_.remove(path); });
}

Status FaultIO::stat(const std::string& path, FileInfo& out) {
  return run(kOpStat, CallRecord{kOpStat, path}, [&] { return inner_.stat(path, out); });
}

Status FaultIO::list(const std::string& dir, std::vector<DirEntry>& out) {
  return run(kOpList, CallRecord{kOpList, dir}, [&] { return inner_.list(dir, out); });
}

Status FaultIO::mkdir(const std::string& path) {
  return run(kOpMkdir, CallRecord{kOpMkdir, path}, [&] { return inner_.mkdir(path); });
}

Status FaultIO::sync_dir(const std::string& dir) {
  return run(kOpSyncDir, CallRecord{kOpSyncDir, dir}, [&] { return inner_.sync_dir(dir); });
}

Status FaultIO::real_path(const std::string& path, std::string& out) {
  // Judged and logged as a stat, so count_of(kOpStat) and a count limited to kOpStat include these
  // calls.
  return run(kOpStat, CallRecord{kOpStat, path}, [&] { return inner_.real_path(path, out); });
}

Status FaultIO::keep_owner(Handle h, const FileInfo& like) {
  return run(kOpOwner, CallRecord{kOpOwner, path_of(h)}, [&] { return inner_.keep_owner(h, like); });
}

}  // namespace kova::io
