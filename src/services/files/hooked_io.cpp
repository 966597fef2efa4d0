// Every call of the seam, passed through after the hook.
#include "services/files/hooked_io.h"

namespace kova::io {

// Runs the hook through tick() and then hands the call, with its arguments untouched, to the
// wrapped seam, whose Status comes back unchanged. Handles are those of the inner seam, so nothing
// about open files is kept here. The order matters: the hook runs before the operation takes
// effect, and a hook that throws keeps the operation from being started. A hook that calls through
// this same object runs tick() again from within itself.
Status HookedIO::open(const std::string& path, unsigned flags, Handle& out) {
  tick();
  return inner_.open(path, flags, out);
}
Status HookedIO::close(Handle h) {
  tick();
  return inner_.close(h);
}
Status HookedIO::read_at(Handle h, void* buf, size_t n, uint64_t off, size_t& got) {
  tick();
  return inner_.read_at(h, buf, n, off, got);
}
// One hook run per call, whatever n is: a long write gives the hook its turn only before it
// starts.
Status HookedIO::write_at(Handle h, const void* buf, size_t n, uint64_t off) {
  tick();
  return inner_.write_at(h, buf, n, off);
}
Status HookedIO::size(Handle h, uint64_t& out) {
  tick();
  return inner_.size(h, out);
}
Status HookedIO::truncate(Handle h, uint64_t size) {
  tick();
  return inner_.truncate(h, size);
}
Status HookedIO::sync(Handle h) {
  tick();
  return inner_.sync(h);
}
Status HookedIO::lock(Handle h, uint64_t start, uint64_t len, LockKind kind) {
  tick();
  return inner_.lock(h, start, len, kind);
}
Status HookedIO::unlock(Handle h, uint64_t start, uint64_t len) {
  tick();
  return inner_.unlock(h, start, len);
}
Status HookedIO::rename(const std::string& from, const std::string& to) {
  tick();
  return inner_.rename(from, to);
}
Status HookedIO::remove(const std::string& path) {
  tick();
  return inner_.remove(path);
}
Status HookedIO::stat(const std::string& path, FileInfo& out) {
  tick();
  return inner_.stat(path, out);
}
Status HookedIO::list(const std::string& dir, std::vector<DirEntry>& out) {
  tick();
  return inner_.list(dir, out);
}
Status HookedIO::mkdir(const std::string& path) {
  tick();
  return inner_.mkdir(path);
}
Status HookedIO::sync_dir(const std::string& dir) {
  tick();
  return inner_.sync_dir(dir);
}

Status HookedIO::real_path(const std::string& path, std::string& out) {
  tick();
  return inner_.real_path(path, out);
}
Status HookedIO::keep_owner(Handle h, const FileInfo& like) {
  tick();
  return inner_.keep_owner(h, like);
}

}  // namespace kova::io
