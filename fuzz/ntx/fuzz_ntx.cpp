// Opens arbitrary bytes as an index file and runs every operation on it: the only
// outcome allowed besides success is "index file corrupted", and a file that checks
// sound must scan in order with as many entries as its header says. Each input is
// tried as it is and once more with its header and pages sealed, so that the fuzzer
// reaches the checks behind the checksums.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "services/table/internal/ntx_format.h"
#include "services/table/ntx.h"
#include "services/value/error.h"

namespace {

using namespace kova;

// One file held in memory, behind the I/O seam.
class MemoryIO final : public io::FileIO {
 public:
  explicit MemoryIO(std::string bytes) : bytes_(std::move(bytes)) {}
  io::Status open(const std::string&, unsigned, io::Handle& out) override {
    // Any number will do, since the other methods ignore the handle and work on the one file.
    out = 3;
    return {};
  }
  io::Status close(io::Handle) override { return {}; }
  io::Status read_at(io::Handle, void* buf, size_t n, uint64_t off, size_t& got) override {
    got = off >= bytes_.size() ? 0 : std::min<uint64_t>(n, bytes_.size() - off);
    if (got) std::memcpy(buf, bytes_.data() + off, got);
    return {};
  }
  io::Status write_at(io::Handle, const void* buf, size_t n, uint64_t off) override {
    // Growth stops at 64 MiB, so a wild page offset ends as a write error instead of exhausting
    // memory.
    if (off + n > (uint64_t{1} << 26)) return io::Status{EFBIG};
    if (bytes_.size() < off + n) bytes_.resize(off + n, '\0');
    std::memcpy(bytes_.data() + off, buf, n);
    return {};
  }
  io::Status size(io::Handle, uint64_t& out) override {
    out = bytes_.size();
    return {};
  }
  io::Status truncate(io::Handle, uint64_t n) override {
    bytes_.resize(n);
    return {};
  }
  io::Status sync(io::Handle) override { return {}; }
  io::Status lock(io::Handle, uint64_t, uint64_t, io::LockKind) override { return {}; }
  io::Status unlock(io::Handle, uint64_t, uint64_t) override { return {}; }
  io::Status rename(const std::string&, const std::string&) override { return io::Status{ENOSYS}; }
  io::Status remove(const std::string&) override { return io::Status{ENOSYS}; }
  io::Status stat(const std::string&, io::FileInfo&) override { return io::Status{ENOSYS}; }
  io::Status list(const std::string&, std::vector<io::DirEntry>&) override { return io::Status{ENOSYS}; }
  io::Status mkdir(const std::string&) override { return io::Status{ENOSYS}; }
  io::Status sync_dir(const std::string&) override { return io::Status{ENOSYS}; }
  io::Status real_path(const std::string& p, std::string& out) override {
    out = p;
    return {};
  }
  io::Status keep_owner(io::Handle, const io::FileInfo&) override { return io::Status{ENOSYS}; }

 private:
  std::string bytes_;
};

// Works on its own copy of the bytes, so the inserts and removals of the first run do not reach
// the second.
void exercise(const std::string& bytes) {
  MemoryIO mem(bytes);
  table::NtxOptions opts;
  opts.shared = false;
  opts.cache_pages = 16;
  try {
    auto file = table::NtxFile::open(mem, "FUZZ.NTX", opts);
    const int klen = file->key_spec().length;
    // An empty result means the file checked sound. Only then are order and count asserted; a
    // damaged file goes straight to the operations below.
    if (file->check().empty()) {
      table::NtxCursor c(*file);
      uint64_t n = 0;
      std::string last;
      uint32_t last_recno = 0;
      for (bool ok = c.first(); ok; ok = c.next(), ++n) {
        // Entries must rise strictly by key and then by record number: after ("A", 5), ("A", 7)
        // passes but a second ("A", 5) aborts. The first entry has nothing to be compared with.
        if (n > 0 && (c.key() < last || (c.key() == last && c.recno() <= last_recno))) std::abort();
        last = c.key();
        last_recno = c.recno();
      }
      // Catches a walk that ends early as well as one that yields too many entries.
      if (n != file->entry_count()) std::abort();
    }
    // From here on the file may be damaged, so each operation must either finish or raise the
    // corruption error.
    table::NtxCursor c(*file);
    for (bool ok = c.last(); ok; ok = c.prev()) {}
    // The sought texts run from the empty string to a high byte and need not match the key length.
    for (const char* s : {"", "A", "M", "ZZZZ", "\xff"}) c.seek(s);
    // Keys are one letter repeated to the full key length. Records 1 and 27 both get 'B', so 14 of
    // the letters occur twice and equal keys are told apart by record number.
    for (uint32_t r = 1; r <= 40; ++r)
      file->insert(std::string(static_cast<size_t>(klen), static_cast<char>('A' + r % 26)), r);
    // The same formula rebuilds the keys of the odd records, so 20 of the 40 new entries are taken
    // out again.
    for (uint32_t r = 1; r <= 40; r += 2)
      file->remove(std::string(static_cast<size_t>(klen), static_cast<char>('A' + r % 26)), r);
    // The result is not looked at, because the file may have been damaged from the start; the
    // check only has to come to an end.
    file->check();
  } catch (const RuntimeError& e) {
    // Any other kind of error, an I/O error included, counts as a failure.
    if (e.kind() != ErrorKind::IndexCorrupted) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  exercise(bytes);
  // Sealing writes into the header, so a shorter input gets only the first run.
  if (size >= table::ntx::kHeaderBytes) {
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    table::ntx::seal_header(b);
    const uint32_t ps = table::ntx::get16(b + 6);
    // The AND is zero for powers of two: 1024 & 1023 is 0, 1000 & 999 is 992. Zero would pass it
    // too and the loop below would not advance, so the minimum must stay above zero.
    if (ps >= table::ntx::kMinPageSize && (ps & (ps - 1)) == 0) {
      // Pages start after the first ps bytes, and a partial one at the end stays unsealed: with ps
      // = 1024 and 3500 bytes, those at 1024 and 2048 are sealed.
      for (size_t off = ps; off + ps <= size; off += ps) table::ntx::PageRef(b + off, 1).seal(ps);
    }
    // Runs even when the page size was rejected, so a sealed header with a bad size is tried as
    // well.
    exercise(bytes);
  }
  return 0;
}
