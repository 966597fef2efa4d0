// The one seam through which every table, memo, index, save-file and log byte passes:
// open, read, write, sync, truncate, rename, lock. Tests wrap it to inject failures at
// the n-th call (see fault_io.h); the real one is POSIX (posix_io.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kova::io {

// errno-style result: 0 is success.
struct Status {
  int err = 0;
  bool ok() const { return err == 0; }
  std::string message() const;  // strerror text
  static Status from_errno();
};

// An open file of the seam. Closing the handle releases its locks.
using Handle = int;
inline constexpr Handle kNoHandle = -1;

enum OpenFlags : unsigned {
  kRead = 1,
  kWrite = 2,         // read and write
  kCreate = 4,        // create when missing
  kTruncate = 8,      // empty an existing file
  kExclusiveNew = 16  // fail when it exists
};

enum class LockKind { Read, Write };

struct FileInfo {
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since the epoch
  bool is_dir = false;
  uint32_t links = 1;  // names (hard links) of the file
  uint32_t mode = 0;   // permission bits
  uint32_t uid = 0, gid = 0;
};

struct DirEntry {
  std::string name;  // as stored on the host
  FileInfo info;
};

class FileIO {
 public:
  virtual ~FileIO() = default;

  // Paths are host paths (the DOS-name layer translates first).
  virtual Status open(const std::string& path, unsigned flags, Handle& out) = 0;
  virtual Status close(Handle h) = 0;
  // Reads up to n bytes at off; `got` < n only at the end of the file.
  virtual Status read_at(Handle h, void* buf, size_t n, uint64_t off, size_t& got) = 0;
  // Writes all n bytes at off, or fails.
  virtual Status write_at(Handle h, const void* buf, size_t n, uint64_t off) = 0;
  virtual Status size(Handle h, uint64_t& out) = 0;
  virtual Status truncate(Handle h, uint64_t size) = 0;
  virtual Status sync(Handle h) = 0;
  // Byte-range locks on the open file description (never waiting): EAGAIN when
  // another holder conflicts, ENOLCK when the file system keeps no locks.
  virtual Status lock(Handle h, uint64_t start, uint64_t len, LockKind kind) = 0;
  virtual Status unlock(Handle h, uint64_t start, uint64_t len) = 0;

  virtual Status rename(const std::string& from, const std::string& to) = 0;
  virtual Status remove(const std::string& path) = 0;
  virtual Status stat(const std::string& path, FileInfo& out) = 0;
  virtual Status list(const std::string& dir, std::vector<DirEntry>& out) = 0;
  virtual Status mkdir(const std::string& path) = 0;
  // Makes a completed rename durable (fsync of the directory).
  virtual Status sync_dir(const std::string& dir) = 0;
  // The path with every symbolic link resolved: the file a rename must replace.
  virtual Status real_path(const std::string& path, std::string& out) = 0;
  // Gives the open file the owner, group and permission bits of `like` (a file it
  // replaces); an owner or group this user may not give is left as it is.
  virtual Status keep_owner(Handle h, const FileInfo& like) = 0;
};

}  // namespace kova::io
