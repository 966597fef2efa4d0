// DOS-style numbered file handles over the I/O seam.
#include "services/files/file_handles.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "services/files/dos_error.h"

namespace kova::files {

// Keeps a table of numbered handles, each tied to a handle of the I/O seam with its own position
// and access rights. open_with translates the name, opens the file and assigns the number; the
// other calls find the entry through lookup and work at its stored position, which moves only on
// success. Opens, reads, writes, seeks and closes leave their outcome in `error_`, since a return
// value such as 0 or "" can also be a valid result.
FileHandles::FileHandles(io::FileIO& fs, const DosNames& names, int max_open)
    : fs_(fs), names_(names), max_open_(max_open) {}

FileHandles::~FileHandles() {
  // Files still open are closed here, so the FileIO must outlive this object.
  for (auto& [number, file] : open_) fs_.close(file.io);
}

FileHandles::OpenFile* FileHandles::lookup(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) {
    error_ = kDosInvalidHandle;
    return nullptr;
  }
  return &it->second;
}

// Walks the numbers in ascending order and stops at the first gap, so a closed number is reused:
// with the first and third numbers taken, the second is returned.
int FileHandles::next_free_number() const {
  int n = kFirstHandle;
  for (const auto& [number, file] : open_) {
    if (number != n) break;
    ++n;
  }
  return n;
}

int FileHandles::open_with(std::string_view name, unsigned flags, bool can_read, bool can_write) {
  if (static_cast<int>(open_.size()) >= max_open_) {
    error_ = kDosTooManyOpenFiles;
    return -1;
  }
  HostName host;
  if (io::Status st = names_.resolve(name, host); !st.ok()) {
    error_ = dos_error_code(st.err);
    return -1;
  }
  // Checked before opening so that a missing directory is reported as such; a missing file in an
  // existing directory goes on to the open.
  if (!host.dir_found) {
    error_ = kDosPathNotFound;
    return -1;
  }
  OpenFile file;
  if (io::Status st = fs_.open(host.path, flags, file.io); !st.ok()) {
    error_ = dos_error_code(st.err);
    return -1;
  }
  file.can_read = can_read;
  file.can_write = can_write;
  int number = next_free_number();
  open_[number] = file;
  error_ = kDosOk;
  return number;
}

int FileHandles::fopen(std::string_view name, int mode) {
  // Only the low two bits choose the access; 66 & 3 is 2, which is read and write.
  switch (mode & 3) {
    case 0: return open_with(name, io::kRead, true, false);
    case 1: return open_with(name, io::kWrite, false, true);
    case 2: return open_with(name, io::kWrite, true, true);
    default: error_ = kDosInvalidAccess; return -1;
  }
}

int FileHandles::fcreate(std::string_view name, int attribute) {
  return open_with(name, io::kWrite | io::kCreate | io::kTruncate, true, true);
}

std::string FileHandles::fread(int handle, size_t count) {
  std::string out;
  OpenFile* f = lookup(handle);
  if (!f) return out;
  if (!f->can_read) {
    error_ = kDosAccessDenied;
    return out;
  }
  // Never allocate more than the file can hold past the position.
  uint64_t size = 0;
  if (io::Status st = fs_.size(f->io, size); !st.ok()) {
    error_ = dos_error_code(st.err);
    return out;
  }
  // fseek may leave the position past the end, where a plain subtraction would wrap. With size
  // 100, position 90 and count 50, 10 bytes are read.
  uint64_t left = size > f->pos ? size - f->pos : 0;
  out.resize(static_cast<size_t>(std::min<uint64_t>(count, left)));
  size_t got = 0;
  if (io::Status st = fs_.read_at(f->io, out.data(), out.size(), f->pos, got); !st.ok()) {
    error_ = st.err == EIO ? kDosReadFault : dos_error_code(st.err);
    out.clear();
    return out;
  }
  out.resize(got);
  f->pos += got;
  error_ = kDosOk;
  return out;
}

std::string FileHandles::freadstr(int handle, size_t count) {
  std::string out = fread(handle, count);
  // Only the returned text is cut: reading 5 bytes "AB", NUL, "CD" gives "AB", yet the position
  // has moved by 5.
  size_t nul = out.find('\0');
  if (nul != std::string::npos) out.resize(nul);
  return out;
}

size_t FileHandles::fwrite(int handle, std::string_view bytes) {
  OpenFile* f = lookup(handle);
  if (!f) return 0;
  if (!f->can_write) {
    error_ = kDosAccessDenied;
    return 0;
  }
  if (io::Status st = fs_.write_at(f->io, bytes.data(), bytes.size(), f->pos); !st.ok()) {
    error_ = dos_error_code(st.err);
    return 0;
  }
  f->pos += bytes.size();
  error_ = kDosOk;
  return bytes.size();
}

int64_t FileHandles::fseek(int handle, int64_t offset, int origin) {
  OpenFile* f = lookup(handle);
  if (!f) return 0;
  int64_t base = 0;
  if (origin == 1) {
    base = static_cast<int64_t>(f->pos);
  } else if (origin == 2) {
    uint64_t size = 0;
    if (io::Status st = fs_.size(f->io, size); !st.ok()) {
      error_ = dos_error_code(st.err);
      return static_cast<int64_t>(f->pos);
    }
    base = static_cast<int64_t>(size);
  } else if (origin != 0) {
    error_ = kDosInvalidFunction;
    return static_cast<int64_t>(f->pos);
  }
  // The base is not negative, so only a positive offset can overflow. Base 10 with offset -11
  // gives -1 and is refused, leaving the position as it was.
  const bool overflows = offset > 0 && base > std::numeric_limits<int64_t>::max() - offset;
  if (overflows || base + offset < 0) {
    error_ = kDosSeekError;
    return static_cast<int64_t>(f->pos);
  }
  f->pos = static_cast<uint64_t>(base + offset);
  error_ = kDosOk;
  return static_cast<int64_t>(f->pos);
}

bool FileHandles::fclose(int handle) {
  OpenFile* f = lookup(handle);
  if (!f) return false;
  io::Status st = fs_.close(f->io);
  // The number is freed even when the close failed; `f` points into the erased entry and must not
  // be used after this.
  open_.erase(handle);
  error_ = dos_error_code(st.err);
  return st.ok();
}

}  // namespace kova::files
