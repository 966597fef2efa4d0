// A FileIO wrapper for tests: counts calls, fails the n-th one (once or from then on),
// or "crashes" the writer there after a partial write, and keeps a log of every call.
#pragma once

#include <cerrno>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "services/files/io.h"

namespace kova::io {

// Operations of the seam, as bits so that a test can count only some of them.
enum Op : unsigned {
  kOpOpen = 1u << 0,
  kOpClose = 1u << 1,
  kOpRead = 1u << 2,
  kOpWrite = 1u << 3,
  kOpSize = 1u << 4,
  kOpTruncate = 1u << 5,
  kOpSync = 1u << 6,
  kOpLock = 1u << 7,
  kOpUnlock = 1u << 8,
  kOpRename = 1u << 9,
  kOpRemove = 1u << 10,
  kOpStat = 1u << 11,
  kOpList = 1u << 12,
  kOpMkdir = 1u << 13,
  kOpSyncDir = 1u << 14,
  kOpOwner = 1u << 15,
  kOpAll = (1u << 16) - 1,
};
const char* op_name(Op op);

// Thrown in place of the process dying; after it every change to the disk through the
// same FaultIO is refused, as nothing more would reach the disk from a dead writer.
struct SimulatedCrash : std::exception {
  const char* what() const noexcept override { return "simulated crash"; }
};

struct CallRecord {
  Op op;
  std::string path;     // the file (for handle calls, the path it was opened with)
  uint64_t offset = 0;  // reads, writes, truncates, locks
  uint64_t length = 0;
  int err = 0;  // the result
};

class FaultIO : public FileIO {
 public:
  explicit FaultIO(FileIO& inner) : inner_(inner) {}

  // Which operations are counted (and so can fail), optionally only on files whose
  // path contains `path_part` (".NTX"); every call is logged regardless. Counting
  // starts again from here, as it does with each of the three below.
  void count_only(unsigned ops, std::string path_part = {}) {
    counted_ops_ = ops;
    path_part_ = std::move(path_part);
    count_ = 0;
  }
  // The n-th counted call from now (1-based) fails with `err` without reaching the disk; with
  // `persistent` every counted call after it fails too.
  void fail_at(uint64_t n, int err, bool persistent = false);
  // At the n-th counted call the writer dies: a write first puts its first
  // `keep_bytes` bytes on disk; then SimulatedCrash is thrown.
  void crash_at(uint64_t n, size_t keep_bytes = 0);
  // As crash_at, but the process really ends with _exit(code): for forked children.
  void exit_at(uint64_t n, size_t keep_bytes = 0, int code = 137);
  // Back to passing everything through; the count and the log start again.
  void reset();

  // Counted calls since the last count_only, fail_at, crash_at, exit_at or reset.
  uint64_t calls() const { return count_; }
  bool crashed() const { return crashed_; }
  const std::vector<CallRecord>& log() const { return log_; }
  // Number of logged calls of one operation.
  size_t count_of(Op op) const;

  Status open(const std::string& path, unsigned flags, Handle& out) override;
  Status close(Handle h) override;
  Status read_at(Handle h, void* buf, size_t n, uint64_t off, size_t& got) override;
  Status write_at(Handle h, const void* buf, size_t n, uint64_t off) override;
  Status size(Handle h, uint64_t& out) override;
  Status truncate(Handle h, uint64_t size) override;
  Status sync(Handle h) override;
  Status lock(Handle h, uint64_t start, uint64_t len, LockKind kind) override;
  Status unlock(Handle h, uint64_t start, uint64_t len) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status remove(const std::string& path) override;
  Status stat(const std::string& path, FileInfo& out) override;
  Status real_path(const std::string& path, std::string& out) override;
  Status keep_owner(Handle h, const FileInfo& like) override;
  Status list(const std::string& dir, std::vector<DirEntry>& out) override;
  Status mkdir(const std::string& path) override;
  Status sync_dir(const std::string& dir) override;

 private:
  enum class Mode { Pass, Fail, Crash, Exit };
  // What to do with this call: an injected error, or 0 to go ahead. For a crash or an
  // exit, a write is cut to `keep` bytes first by the caller.
  struct Verdict {
    int err = 0;
    bool die = false;
  };
  Verdict judge(Op op, const std::string& path);
  // Judges the call, then either injects the verdict or performs it.
  template <class Call>
  Status run(Op op, CallRecord rec, Call&& call) {
    Verdict v = judge(op, rec.path);
    if (v.die) {
      finish(std::move(rec), Status{EIO});
      die();
    }
    if (v.err) return finish(std::move(rec), Status{v.err});
    return finish(std::move(rec), call());
  }
  Status finish(CallRecord rec, Status st);
  [[noreturn]] void die();
  std::string path_of(Handle h) const;
  static bool changes_disk(Op op);

  FileIO& inner_;
  unsigned counted_ops_ = kOpAll;
  std::string path_part_;
  Mode mode_ = Mode::Pass;
  uint64_t trigger_ = 0;
  int err_ = 0;
  bool persistent_ = false;
  size_t keep_bytes_ = 0;
  int exit_code_ = 137;
  uint64_t count_ = 0;
  bool crashed_ = false;
  std::vector<CallRecord> log_;
  std::map<Handle, std::string> paths_;
};

}  // namespace kova::io
