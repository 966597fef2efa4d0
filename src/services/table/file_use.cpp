#include "services/table/file_use.h"

#include <cerrno>

#include "services/table/locks.h"

namespace kova::table {

bool open_elsewhere(io::FileIO& io, const std::string& path) {
  io::Handle h;
  io::LockKind probe = io::LockKind::Write;
  if (!io.open(path, io::kWrite, h).ok()) {
    // A read-only file: a read lock still meets an exclusive holder.
    if (!io.open(path, io::kRead, h).ok()) return false;
    probe = io::LockKind::Read;
  }
  const io::Status st = io.lock(h, kLockBase, 1, probe);
  io.close(h);
  return !st.ok() && st.err != ENOLCK;
}

}  // namespace kova::table
