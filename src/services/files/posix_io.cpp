// POSIX implementation of the I/O seam.
#include "services/files/posix_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kova::io {
namespace {

Status fail() { return Status::from_errno(); }

FileInfo info_of(const struct stat& st) {
  FileInfo info;
  info.size = static_cast<uint64_t>(st.st_size);
  info.mtime = static_cast<int64_t>(st.st_mtime);
  info.is_dir = S_ISDIR(st.st_mode);
  info.links = static_cast<uint32_t>(st.st_nlink);
  info.mode = static_cast<uint32_t>(st.st_mode & 07777);
  info.uid = static_cast<uint32_t>(st.st_uid);
  info.gid = static_cast<uint32_t>(st.st_gid);
  return info;
}

// fcntl offsets are signed; a range beyond off_t cannot be expressed.
bool fits_off_t(uint64_t start, uint64_t len) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  return start <= kMax && len <= kMax - start;
}

class PosixIO final : public FileIO {
 public:
  Status open(const std::string& path, unsigned flags, Handle& out) override {
    out = kNoHandle;
    int oflags = O_CLOEXEC;
    oflags |= (flags & kWrite) ? O_RDWR : O_RDONLY;
    if (flags & kCreate) oflags |= O_CREAT;
    if (flags & kTruncate) oflags |= O_TRUNC;
    if (flags & kExclusiveNew) oflags |= O_CREAT | O_EXCL;
    int fd;
    do {
      fd = ::open(path.c_str(), oflags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail();
    // A directory is not a file of the seam; reading it would fail later and less clearly.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return Status{EISDIR};
    }
    out = fd;
    return {};
  }

  Status close(Handle h) override {
    // Linux releases the descriptor even when close reports EINTR: never retry.
    if (::close(h) != 0 && errno != EINTR) return fail();
    return {};
  }

  Status read_at(Handle h, void* buf, size_t n, uint64_t off, size_t& got) override {
    got = 0;
    auto* p = static_cast<char*>(buf);
    while (got < n) {
      ssize_t r = ::pread(h, p + got, n - got, static_cast<off_t>(off + got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return fail();
      }
      if (r == 0) break;  // end of file
      got += static_cast<size_t>(r);
    }
    return {};
  }

  Status write_at(Handle h, const void* buf, size_t n, uint64_t off) override {
    const auto* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(h, p + done, n - done, static_cast<off_t>(off + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return fail();
      }
      if (r == 0) return Status{EIO};  // no progress: never spin
      done += static_cast<size_t>(r);
    }
    return {};
  }

  Status size(Handle h, uint64_t& out) override {
    struct stat st;
    if (::fstat(h, &st) != 0) return fail();
    out = static_cast<uint64_t>(st.st_size);
    return {};
  }

  Status truncate(Handle h, uint64_t new_size) override {
    int r;
    do {
      r = ::ftruncate(h, static_cast<off_t>(new_size));
    } while (r != 0 && errno == EINTR);
    return r == 0 ? Status{} : fail();
  }

  Status sync(Handle h) override {
    int r;
    do {
      r = ::fsync(h);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? Status{} : fail();
  }

  Status lock(Handle h, uint64_t start, uint64_t len, LockKind kind) override {
    return set_lock(h, start, len, kind == LockKind::Read ? F_RDLCK : F_WRLCK);
  }

  Status unlock(Handle h, uint64_t start, uint64_t len) override { return set_lock(h, start, len, F_UNLCK); }

  Status rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? Status{} : fail();
  }

  Status remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? Status{} : fail(); }

  Status stat(const std::string& path, FileInfo& out) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return fail();
    out = info_of(st);
    return {};
  }

  Status list(const std::string& dir, std::vector<DirEntry>& out) override {
    out.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return fail();
    int dfd = ::dirfd(d);
    for (;;) {
      errno = 0;  // readdir tells the end from an error only through errno
      struct dirent* e = ::readdir(d);
      if (!e) break;
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      struct stat st;
      // An entry removed since readdir, or a dangling link, is not there to list.
      if (::fstatat(dfd, e->d_name, &st, 0) != 0) continue;
      out.push_back(DirEntry{e->d_name, info_of(st)});
    }
    int err = errno;
    ::closedir(d);
    return Status{err};
  }

  Status mkdir(const std::string& path) override { return ::mkdir(path.c_str(), 0777) == 0 ? Status{} : fail(); }

  Status sync_dir(const std::string& dir) override {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail();
    int r;
    do {
      r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    Status st = r == 0 ? Status{} : fail();
    ::close(fd);
    return st;
  }

  Status real_path(const std::string& path, std::string& out) override {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return fail();
    out = resolved;
    std::free(resolved);
    return {};
  }

  Status keep_owner(Handle h, const FileInfo& like) override {
    struct stat st;
    if (::fstat(h, &st) != 0) return fail();
    // Only root may give a file away; anyone may give it a group of their own. What
    // cannot be given stays the new file's, and the permission bits follow all the same.
    if (st.st_uid != like.uid || st.st_gid != like.gid) {
      if (::fchown(h, like.uid, like.gid) != 0 && st.st_gid != like.gid)
        (void)::fchown(h, static_cast<uid_t>(-1), like.gid);
    }
    if (::fchmod(h, static_cast<mode_t>(like.mode)) != 0) return fail();
    return {};
  }

 private:
  // OFD locks belong to the open file description, so closing another descriptor of
  // the same file in this process does not drop them (the classic F_SETLK would).
  static Status set_lock(Handle h, uint64_t start, uint64_t len, short type) {
    if (len == 0 || !fits_off_t(start, len)) return Status{EINVAL};
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(len);
    fl.l_pid = 0;  // required for OFD locks
    int r;
    do {
      r = ::fcntl(h, F_OFD_SETLK, &fl);
    } while (r != 0 && errno == EINTR);
    if (r == 0) return {};
    if (errno == EAGAIN || errno == EACCES) return Status{EAGAIN};
    return fail();
  }
};

}  // namespace

std::unique_ptr<FileIO> make_posix_io() { return std::make_unique<PosixIO>(); }

}  // namespace kova::io
