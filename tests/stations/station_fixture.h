// Shared pieces of the station tests: forked stations with their own work areas, a
// peer station driven step by step over pipes, a global operation counter and the
// soak switch that makes the runs longer.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/expr/expression.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/workspace.h"
#include "services/value/error.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"
#include "support/child_process.h"

namespace kova::stations {

using test::soak;

// One station: its own file seam, clock, work areas and expression services.
struct Station {
  explicit Station(std::unique_ptr<io::FileIO> own_io = io::make_posix_io()) : io(std::move(own_io)), ws(*io, clock) {
    ws.use_expressions(vars, funcs, errors);
    table::register_table_functions(funcs, ws);
  }
  Value eval(const std::string& text) { return Expression::compile(text).eval(ws.expr_context()); }

  std::unique_ptr<io::FileIO> io;
  SystemClock clock;
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  table::Workspace ws;
};

using test::fork_child;
using test::wait_child;

// A station in another process that performs numbered steps on request: step(n)
// runs the child's handler for n and returns what it answered (0..255).
class PeerStation {
 public:
  explicit PeerStation(const std::function<int(int step)>& handler) {
    if (pipe(to_) != 0 || pipe(from_) != 0) return;
    pid_ = fork_child([&] {
      close(to_[1]);
      close(from_[0]);
      unsigned char n = 0;
      while (read(to_[0], &n, 1) == 1) {
        unsigned char answer = static_cast<unsigned char>(handler(n));
        if (write(from_[1], &answer, 1) != 1) return 92;
      }
      return 0;
    });
    close(to_[0]);
    close(from_[1]);
  }
  ~PeerStation() { finish(); }
  PeerStation(const PeerStation&) = delete;
  PeerStation& operator=(const PeerStation&) = delete;

  // -1 when the peer is gone.
  int step(int n) {
    unsigned char b = static_cast<unsigned char>(n), answer = 0;
    if (pid_ <= 0 || write(to_[1], &b, 1) != 1 || read(from_[0], &answer, 1) != 1) return -1;
    return answer;
  }
  // Ends the peer (closing its command pipe) and returns its exit code.
  int finish() {
    if (pid_ <= 0) return exit_;
    close(to_[1]);
    exit_ = wait_child(pid_);
    close(from_[0]);
    pid_ = 0;
    return exit_;
  }

 private:
  int to_[2] = {-1, -1}, from_[2] = {-1, -1};
  pid_t pid_ = 0;
  int exit_ = -2;
};

// A counter in a file of its own, taken under its own lock, that orders the operations
// of all stations. It is only ever taken last, inside a table lock, so it cannot
// deadlock with them.
class SharedCounter {
 public:
  explicit SharedCounter(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0644)) {}
  ~SharedCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  SharedCounter(const SharedCounter&) = delete;
  SharedCounter& operator=(const SharedCounter&) = delete;

  // The next number (from 1); 0 on a failure of the file.
  uint64_t next() {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fd_ < 0 || fcntl(fd_, F_OFD_SETLKW, &fl) != 0) return 0;
    uint64_t n = 0;
    if (pread(fd_, &n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) n = 0;
    ++n;
    const bool written = pwrite(fd_, &n, sizeof n, 0) == static_cast<ssize_t>(sizeof n);
    fl.l_type = F_UNLCK;
    fcntl(fd_, F_OFD_SETLK, &fl);
    return written ? n : 0;
  }

 private:
  int fd_;
};

// A file seam whose locks are granted without being taken: a station on a share that
// silently keeps no locks. The control runs use it to show what the locks prevent.
class LocksIgnoredIO : public io::FileIO {
 public:
  LocksIgnoredIO() : real_(io::make_posix_io()) {}
  io::Status open(const std::string& p, unsigned f, io::Handle& h) override { return real_->open(p, f, h); }
  io::Status close(io::Handle h) override { return real_->close(h); }
  io::Status read_at(io::Handle h, void* b, size_t n, uint64_t o, size_t& g) override {
    return real_->read_at(h, b, n, o, g);
  }
  io::Status write_at(io::Handle h, const void* b, size_t n, uint64_t o) override {
    return real_->write_at(h, b, n, o);
  }
  io::Status size(io::Handle h, uint64_t& out) override { return real_->size(h, out); }
  io::Status truncate(io::Handle h, uint64_t s) override { return real_->truncate(h, s); }
  io::Status sync(io::Handle h) override { return real_->sync(h); }
  io::Status lock(io::Handle, uint64_t, uint64_t, io::LockKind) override { return {}; }
  io::Status unlock(io::Handle, uint64_t, uint64_t) override { return {}; }
  io::Status rename(const std::string& a, const std::string& b) override { return real_->rename(a, b); }
  io::Status remove(const std::string& p) override { return real_->remove(p); }
  io::Status stat(const std::string& p, io::FileInfo& out) override { return real_->stat(p, out); }
  io::Status list(const std::string& d, std::vector<io::DirEntry>& out) override { return real_->list(d, out); }
  io::Status mkdir(const std::string& p) override { return real_->mkdir(p); }
  io::Status sync_dir(const std::string& d) override { return real_->sync_dir(d); }
  io::Status real_path(const std::string& p, std::string& out) override { return real_->real_path(p, out); }
  io::Status keep_owner(io::Handle h, const io::FileInfo& like) override { return real_->keep_owner(h, like); }

 private:
  std::unique_ptr<io::FileIO> real_;
};

// Every (key, record number) entry of an index in its order.
std::vector<std::pair<std::string, uint32_t>> index_entries(table::NtxFile& file);

}  // namespace kova::stations
