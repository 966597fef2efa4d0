// Whole-file reads and writes.
#include "services/files/file_bytes.h"

#include <unistd.h>

#include <cerrno>

namespace kova::files {
namespace {

std::string dir_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

io::Status read_file(io::FileIO& fs, const std::string& path, std::string& out, uint64_t max_size) {
  out.clear();
  io::Handle h;
  if (io::Status st = fs.open(path, io::kRead, h); !st.ok()) return st;
  uint64_t size = 0;
  io::Status st = fs.size(h, size);
  if (st.ok() && size > max_size) st = io::Status{EFBIG};
  if (st.ok()) {
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    st = fs.read_at(h, out.data(), out.size(), 0, got);
    out.resize(got);  // the file may have shrunk meanwhile
  }
  io::Status closed = fs.close(h);
  if (st.ok()) st = closed;
  if (!st.ok()) out.clear();
  return st;
}

io::Status read_head(io::FileIO& fs, const std::string& path, std::string& out, size_t count) {
  out.clear();
  io::Handle h;
  if (io::Status st = fs.open(path, io::kRead, h); !st.ok()) return st;
  out.resize(count);
  size_t got = 0;
  io::Status st = fs.read_at(h, out.data(), out.size(), 0, got);
  out.resize(got);
  io::Status closed = fs.close(h);
  if (st.ok()) st = closed;
  if (!st.ok()) out.clear();
  return st;
}

std::string temp_name_for(const std::string& path) {
  // The process id keeps two stations rewriting one file from sharing a temporary.
  return path + "." + std::to_string(::getpid()) + ".$$$";
}

io::Status atomic_write(io::FileIO& fs, const std::string& path, std::string_view bytes) {
  const std::string temp = temp_name_for(path);
  io::Handle h;
  io::Status st = fs.open(temp, io::kWrite | io::kCreate | io::kTruncate, h);
  if (!st.ok()) return st;
  if (!bytes.empty()) st = fs.write_at(h, bytes.data(), bytes.size(), 0);
  if (st.ok()) st = fs.sync(h);
  io::Status closed = fs.close(h);
  if (st.ok()) st = closed;
  if (st.ok()) st = fs.rename(temp, path);
  if (!st.ok()) {
    fs.remove(temp);
    return st;
  }
  // The new contents are in place. Some file systems cannot sync a directory at all;
  // any other failure weakens durability across a power loss, and the caller should know.
  st = fs.sync_dir(dir_of(path));
  if (st.err == EINVAL || st.err == ENOTSUP) return {};
  return st;
}

}  // namespace kova::files
