// Printer destinations: files, devices and command pipes.
#include "services/print/printer_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/print/child_process.h"

namespace kova::print {

namespace {

class FileSink : public PrinterSink {
 public:
  FileSink(std::string path, bool append) : path_(std::move(path)), append_(append) {}
  ~FileSink() override { abandon(); }

  io::Status write(std::string_view bytes) override {
    io::Status st = open_once();
    if (!st.ok()) return st;
    off_t start = where_next_bytes_go();
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        st = n < 0 ? io::Status::from_errno() : io::Status{EIO};
        if (done > 0) take_back(start, done);
        return st;
      }
      done += static_cast<size_t>(n);
    }
    return {};
  }

  io::Status finish() override {
    if (fd_ < 0) return {};
    int rc = ::close(fd_);
    fd_ = -1;
    // A close that fails can only say bytes may be lost; there is nothing to resend.
    (void)rc;
    return {};
  }

  std::string unsent_after_failure(std::string_view failed_chunk) override { return std::string(failed_chunk); }

  void abandon() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  // Where a statement starts in a regular file; -1 for a device, which cannot take
  // anything back.
  off_t where_next_bytes_go() const {
    struct stat sb {};
    if (::fstat(fd_, &sb) != 0 || !S_ISREG(sb.st_mode)) return -1;
    return append_ ? sb.st_size : ::lseek(fd_, 0, SEEK_CUR);
  }

  // A statement is retried whole, so the part written before a failure is taken back
  // rather than printed twice. A spool file is cut only when nothing was appended to
  // it since by another station.
  void take_back(off_t start, size_t done) {
    if (start < 0) return;
    if (append_) {
      struct stat sb {};
      if (::fstat(fd_, &sb) != 0 || sb.st_size != start + static_cast<off_t>(done)) return;
    } else if (::lseek(fd_, start, SEEK_SET) != start) {
      return;
    }
    (void)::ftruncate(fd_, start);
  }

  io::Status open_once() {
    if (fd_ >= 0) return {};
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY;
    if (append_)
      flags |= O_APPEND;
    else if (!opened_before_)
      flags |= O_TRUNC;
    int fd = ::open(path_.c_str(), flags, 0666);
    if (fd < 0) return io::Status::from_errno();
    // Reopened after a failure: carry on after what was already printed.
    if (!append_ && opened_before_) (void)::lseek(fd, 0, SEEK_END);
    fd_ = fd;
    opened_before_ = true;
    return {};
  }

  std::string path_;
  bool append_;
  bool opened_before_ = false;
  int fd_ = -1;
};

class PipeSink : public PrinterSink {
 public:
  PipeSink(std::string command, Clock& clock, int64_t stall_ms)
      : command_(std::move(command)), clock_(clock), stall_ms_(stall_ms) {}
  ~PipeSink() override { abandon(); }

  io::Status write(std::string_view bytes) override {
    if (bytes.empty()) return {};
    io::Status st = start();
    if (!st.ok()) return st;
    int status = 0;
    if (child_ended(pid_, status)) {
      pid_ = -1;
      return io::Status{EPIPE};
    }
    size_t done = 0;
    int64_t last_progress = clock_.ticks_ms();
    while (done < bytes.size()) {
      // A socket rather than a pipe: MSG_NOSIGNAL turns a reader that went away into
      // EPIPE instead of a SIGPIPE for the whole program.
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
        last_progress = clock_.ticks_ms();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (clock_.ticks_ms() - last_progress >= stall_ms_) return io::Status{ETIMEDOUT};
        wait_until_writable();
        continue;
      }
      return n < 0 ? io::Status::from_errno() : io::Status{EIO};
    }
    job_.append(bytes);
    return {};
  }

  // A failed command keeps its job until unsent_after_failure() hands it back.
  io::Status finish() override {
    close_input();
    int status = 0;
    if (!ended_in_time(status)) return io::Status{ETIMEDOUT};
    if (status != 0) return io::Status{EIO};
    job_.clear();
    return {};
  }

  std::string unsent_after_failure(std::string_view failed_chunk) override {
    std::string again = std::move(job_);
    again.append(failed_chunk);
    job_.clear();
    stop();
    return again;
  }

  // The command gets the end of its input and the usual time to finish the job; one
  // that hangs on does not hold the program up for longer.
  void abandon() override {
    close_input();
    int status = 0;
    (void)ended_in_time(status);
    stop();
  }

 private:
  io::Status start() {
    if (fd_ >= 0) return {};
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) < 0) return io::Status::from_errno();
    SpawnSpec spec;
    spec.argv = {"/bin/sh", "-c", command_};
    spec.stdin_fd = sv[1];
    spec.quiet = true;
    pid_t pid = -1;
    int rc = spawn_child(spec, pid);
    ::close(sv[1]);
    if (rc != 0) {
      ::close(sv[0]);
      return io::Status{rc};
    }
    ::shutdown(sv[0], SHUT_RD);
    fd_ = sv[0];
    pid_ = pid;
    return {};
  }

  // Waits, within the patience, for the command to end after its input was closed.
  bool ended_in_time(int& status) {
    int64_t start = clock_.ticks_ms();
    while (pid_ >= 0) {
      if (child_ended_within(pid_, status, kLookAgainMs)) {
        pid_ = -1;
        return true;
      }
      if (clock_.ticks_ms() - start >= stall_ms_) return false;
      clock_.sleep_ms(kLookAgainMs);
    }
    status = 0;
    return true;
  }

  // The command is busy with what it has: give it a moment of real time to take more
  // (it runs in real time whatever the program's clock), and count the wait on the
  // clock when it took nothing.
  void wait_until_writable() {
    struct pollfd p {
      fd_, POLLOUT, 0
    };
    if (::poll(&p, 1, static_cast<int>(kLookAgainMs)) > 0) return;
    clock_.sleep_ms(kLookAgainMs);
  }

  void close_input() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_WR);
    ::close(fd_);
    fd_ = -1;
  }

  // The job failed: the command is given up (our own child, ended by its pid).
  void stop() {
    close_input();
    if (pid_ >= 0) {
      ::kill(pid_, SIGTERM);
      wait_child(pid_);
    }
    pid_ = -1;
  }

  static constexpr int64_t kLookAgainMs = 10;

  std::string command_;
  Clock& clock_;
  int64_t stall_ms_;
  std::string job_;  // everything this run of the command has been sent
  int fd_ = -1;
  pid_t pid_ = -1;
};

class FailedSink : public PrinterSink {
 public:
  explicit FailedSink(int err) : err_(err) {}
  io::Status write(std::string_view) override { return io::Status{err_}; }
  io::Status finish() override { return {}; }
  std::string unsent_after_failure(std::string_view chunk) override { return std::string(chunk); }
  void abandon() override {}

 private:
  int err_;
};

}  // namespace

std::unique_ptr<PrinterSink> make_file_sink(std::string host_path, bool append) {
  return std::make_unique<FileSink>(std::move(host_path), append);
}

std::unique_ptr<PrinterSink> make_pipe_sink(std::string command, Clock& clock, int64_t stall_ms) {
  return std::make_unique<PipeSink>(std::move(command), clock, stall_ms);
}

std::unique_ptr<PrinterSink> make_failed_sink(int err) { return std::make_unique<FailedSink>(err); }

}  // namespace kova::print
