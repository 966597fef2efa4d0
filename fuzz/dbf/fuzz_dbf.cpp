// Opens arbitrary bytes as a table with a memo file and runs the reading, checking and
// changing operations on it: the only outcome allowed besides success is a
// RuntimeError, and nothing may read or write outside a buffer. The input is the
// table file; when it holds the separator "\n--DBT--\n", what follows is the memo file.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "services/files/clock.h"
#include "services/table/table.h"
#include "services/value/error.h"

namespace {

using namespace kova;

// Files held in memory by name, behind the I/O seam; handles name their file.
class MemoryIO final : public io::FileIO {
 public:
  std::map<std::string, std::string> files;

  io::Status open(const std::string& path, unsigned flags, io::Handle& out) override {
    // Without kCreate a missing name fails, which is what opening T.DBT meets when the input had
    // no separator.
    if (!files.count(path) && !(flags & io::kCreate)) return io::Status{ENOENT};
    if (flags & io::kTruncate) files[path].clear();
    // Indexing the map makes an empty file for a new name and leaves an existing one as it is.
    files[path];
    // A handle is an index into handles_. Entries are not removed, so a number is not reused and
    // close() has nothing to do.
    out = static_cast<io::Handle>(handles_.size());
    handles_.push_back(path);
    return {};
  }
  io::Status close(io::Handle) override { return {}; }
  io::Status read_at(io::Handle h, void* buf, size_t n, uint64_t off, size_t& got) override {
    const std::string& b = file(h);
    // Reading at or past the end succeeds with got = 0. That case is tested first, so the
    // subtraction cannot wrap.
    got = off >= b.size() ? 0 : static_cast<size_t>(std::min<uint64_t>(n, b.size() - off));
    if (got) std::memcpy(buf, b.data() + off, got);
    return {};
  }
  io::Status write_at(io::Handle h, const void* buf, size_t n, uint64_t off) override {
    // The 16 MiB ceiling keeps a damaged header or block number from making the map swallow
    // memory; the caller sees an ordinary write error.
    if (off + n > (uint64_t{1} << 24)) return io::Status{EFBIG};
    std::string& b = file(h);
    // A write beyond the end fills the gap with zero bytes.
    if (b.size() < off + n) b.resize(off + n, '\0');
    std::memcpy(b.data() + off, buf, n);
    return {};
  }
  io::Status size(io::Handle h, uint64_t& out) override {
    out = file(h).size();
    return {};
  }
  io::Status truncate(io::Handle h, uint64_t n) override {
    file(h).resize(n);
    return {};
  }
  io::Status sync(io::Handle) override { return {}; }
  io::Status lock(io::Handle, uint64_t, uint64_t, io::LockKind) override { return {}; }
  io::Status unlock(io::Handle, uint64_t, uint64_t) override { return {}; }
  io::Status rename(const std::string& from, const std::string& to) override {
    files[to] = files[from];
    files.erase(from);
    // Handles hold names, not contents, so those open on the old name must be pointed at the new
    // one.
    for (auto& p : handles_)
      if (p == from) p = to;
    return {};
  }
  io::Status remove(const std::string& path) override {
    files.erase(path);
    return {};
  }
  io::Status stat(const std::string& path, io::FileInfo& out) override {
    if (!files.count(path)) return io::Status{ENOENT};
    out.size = files[path].size();
    return {};
  }
  io::Status list(const std::string&, std::vector<io::DirEntry>&) override { return io::Status{ENOSYS}; }
  io::Status mkdir(const std::string&) override { return io::Status{ENOSYS}; }
  io::Status sync_dir(const std::string&) override { return {}; }
  io::Status real_path(const std::string& p, std::string& out) override {
    out = p;
    return {};
  }
  io::Status keep_owner(io::Handle, const io::FileInfo&) override { return {}; }

 private:
  // at() throws for a handle that open() did not give out. A handle whose file was removed finds a
  // new, empty one here.
  std::string& file(io::Handle h) { return files[handles_.at(static_cast<size_t>(h))]; }
  std::vector<std::string> handles_;
};

void read_all(table::Table& t) {
  // The record count comes from the fuzzed header and may be huge, so the walk is capped.
  uint32_t n = std::min<uint32_t>(t.record_count(), 64);
  // The bounds go one past each end on purpose: with 3 records it visits 0 to 4, so positions
  // without a record are read too.
  for (uint32_t r = 0; r <= n + 1; ++r) {
    t.go(r);
    for (int f = 0; f < t.field_count(); ++f) t.get(f);
    t.deleted();
  }
  // The second pass covers the same records through read-ahead, which must cope with the same
  // damage.
  t.set_read_ahead(true);
  for (uint32_t r = 1; r <= n + 1; ++r) {
    t.go(r);
    if (t.field_count() > 0) t.get(0);
  }
  t.set_read_ahead(false);
  t.check(20);
}

void change(table::Table& t) {
  if (!t.append_blank()) return;
  for (int f = 0; f < t.field_count(); ++f) {
    const table::FieldDesc& d = t.fields()[static_cast<size_t>(f)];
    try {
      // Field types outside these five keep what append_blank() gave them.
      switch (d.type) {
        case 'C': t.put(f, Value::chr("fuzz")); break;
        case 'N': t.put(f, Value::num(12.5, 1)); break;
        case 'D': t.put(f, Value::date(2460385)); break;
        case 'L': t.put(f, Value::logic(true)); break;
        // 600 bytes do not fit in one 512-byte memo block, so the text has to span blocks.
        case 'M': t.put(f, Value::memo(std::string(600, 'm'))); break;
      }
    } catch (const RuntimeError&) {
      // numeric overflow in a narrow field
    }
  }
  t.go(1);
  // Marking record 1 gives pack() something to drop.
  t.set_deleted(true);
  try {
    // A value read from damaged bytes may be refused on the way back; the error is swallowed so
    // that pack() still runs.
    t.put(0, t.get(0));
  } catch (const RuntimeError&) {}
  t.pack();
  read_all(t);
  // Emptying the table comes last, after the packed records have been read again.
  t.zap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  MemoryIO mem;
  const std::string sep = "\n--DBT--\n";
  size_t cut = in.find(sep);
  // The first separator cuts; later ones belong to the memo. "AB", the 9-byte separator and "CD"
  // give cut = 2 and a memo starting at byte 11. Without one, cut is npos and substr takes the
  // whole input.
  mem.files["T.DBF"] = in.substr(0, cut);
  if (cut != std::string::npos) mem.files["T.DBT"] = in.substr(cut + sep.size());
  // A fixed clock makes an input behave the same on each run.
  VirtualClock clock(LocalTime{2024, 3, 15, 10, 0, 0, 0});
  // Shared goes first because the exclusive pass rewrites the same files and ends by emptying the
  // table.
  for (table::OpenMode mode : {table::OpenMode::Shared, table::OpenMode::Exclusive}) {
    try {
      std::unique_ptr<table::Table> t;
      table::OpenOptions o;
      o.mode = mode;
      // A refused open ends the input, while a RuntimeError ends only the current mode's pass.
      if (table::Table::open(mem, clock, "T.DBF", o, t) != table::OpenStatus::Ok) return 0;
      read_all(*t);
      if (mode == table::OpenMode::Exclusive) change(*t);
    } catch (const RuntimeError&) {}
  }
  return 0;
}
