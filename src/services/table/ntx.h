// Index files (.NTX): the engine's own B+tree of fixed-length keys and record numbers,
// shared between stations, built by sorting and kept up to date entry by entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/clock.h"
#include "services/files/io.h"
#include "services/table/ntx_key.h"

namespace kova::table {

namespace ntx {
class Pager;
struct Step;
using Path = std::vector<Step>;
}  // namespace ntx

struct NtxOptions {
  // Other stations may use the file: every change holds the file's write lock and
  // every operation first checks whether someone else changed the file.
  bool shared = true;
  bool read_only = false;
  // Waits between lock attempts; without a clock a busy lock fails at once.
  Clock* clock = nullptr;
  int lock_timeout_ms = 10000;
  // Pages kept in memory; past this the leaves are dropped (inner pages stay).
  size_t cache_pages = 8192;
};

struct NtxBuildSpec {
  NtxKeySpec key;
  bool unique = false;   // only the first record of each key is indexed
  std::string key_text;  // the key expression, up to 256 characters
  uint32_t page_size = 4096;
  // The records the entries were taken from (1 to `records`), counted or not yet.
  uint32_t records = 0;
};

// The (key, record number) pairs an index is built from, in any order.
class NtxEntries {
 public:
  explicit NtxEntries(int key_length) : klen_(key_length < 0 ? 0 : key_length) {}
  void reserve(size_t n) { bytes_.reserve(n * (static_cast<size_t>(klen_) + 4)); }
  // A key of another length is blank-padded or cut.
  void add(std::string_view key, uint32_t recno);
  size_t size() const { return bytes_.size() / (static_cast<size_t>(klen_) + 4); }
  int key_length() const { return klen_; }
  const uint8_t* data() const { return bytes_.data(); }

 private:
  int klen_;
  std::vector<uint8_t> bytes_;
};

class NtxFile {
 public:
  // Opens an existing index; a missing file is an open error, a damaged one "index
  // file corrupted".
  static std::unique_ptr<NtxFile> open(io::FileIO& io, const std::string& path, const NtxOptions& opts = {});
  // Builds (or rebuilds) the file from the entries and keeps it open. A key length of
  // zero is "zero length index key".
  static std::unique_ptr<NtxFile> build(io::FileIO& io, const std::string& path, const NtxBuildSpec& spec,
                                        const NtxEntries& entries, const NtxOptions& opts = {});
  ~NtxFile();
  NtxFile(const NtxFile&) = delete;
  NtxFile& operator=(const NtxFile&) = delete;

  const std::string& path() const;
  NtxKeySpec key_spec() const;
  bool unique() const;
  // The key expression as the file holds it now (it may have been cut back).
  std::string key_text();
  void set_key_text(std::string_view text);
  uint64_t entry_count();

  // Adds an entry; false when it is there already or, for a unique index, when the key
  // is there already (that record then stays out of the index).
  bool insert(std::string_view key, uint32_t recno);
  // The same for a record being appended, numbered one past the table's count: first
  // removes every entry for that number or a higher one (left by an append that died
  // before counting its records), so that a number used again never finds another
  // record's key; then records the number as taken account of.
  bool insert_appended(std::string_view key, uint32_t recno);
  // The highest record number the index has taken account of (every record up to it
  // is listed, or left out of a unique index for its key); kCoverageUnknown for a file
  // that does not say.
  static constexpr uint32_t kCoverageUnknown = 0xFFFFFFFFu;
  uint32_t records_covered();
  // Lists records that were counted without being listed (appended by a program that
  // did not keep this index) and raises the coverage to `top`.
  void cover(const NtxEntries& missing, uint32_t top);
  // Removes exactly that entry; false when it is not there.
  bool remove(std::string_view key, uint32_t recno);
  // A record's key changed: removes (old_key, recno) and adds (new_key, recno) in one
  // change. False when the keys are equal (nothing to do) or the new entry stays out
  // (a unique key taken; the old entry goes all the same).
  bool replace(std::string_view old_key, std::string_view new_key, uint32_t recno);
  void sync();
  // Cuts the file to nothing, so that it opens as damaged until it is rebuilt: for
  // an index whose table is about to renumber its records.
  void empty();
  // Walks the whole tree and the free list; "" when sound, else what is wrong.
  std::string check();
  // Hands every key to `visit`, from the last down, until it returns false: one read
  // of the file's state for the whole scan instead of one per step of a cursor. When
  // another station changes the file meanwhile the scan starts again from the last
  // key, so `visit` may see keys twice.
  void scan_backward(const std::function<bool(std::string_view key)>& visit);

 private:
  friend class NtxCursor;
  explicit NtxFile(std::unique_ptr<ntx::Pager> pager);
  std::string fit_key(std::string_view key) const;
  // Positions `path` on the first entry >= (key, recno); false when there is none.
  bool locate(const uint8_t* key, uint32_t recno, ntx::Path& path);
  bool step_next(ntx::Path& path);
  bool step_prev(ntx::Path& path);
  bool edge(ntx::Path& path, bool rightmost);
  void descend(const uint8_t* key, uint32_t recno, ntx::Path& path);
  bool add_entry(const std::string& key, uint32_t recno);
  // Every entry for record `from` or a higher one, in key order.
  NtxEntries entries_from(uint32_t from);
  bool drop_entry(const std::string& key, uint32_t recno);
  // Drops the entry of a record wherever it is listed (a walk over every leaf).
  void drop_listed_elsewhere(uint32_t recno);
  void insert_at(ntx::Path& path, size_t depth, const uint8_t* entry);
  void drop_empty(ntx::Path& path);
  std::string check_tree();

  std::unique_ptr<ntx::Pager> pager_;
};

// A position in an index. Moves by key order; after another station (or another
// cursor) changed the file it finds its entry again by key and record number.
// When a move has nowhere to go the cursor stays where it was and returns false.
// The file must outlive its cursors.
class NtxCursor {
 public:
  explicit NtxCursor(NtxFile& file) : file_(file) {}

  bool first();
  bool last();
  bool next();
  // From past the end (not valid) prev() goes to the last entry.
  bool prev();
  // Positions on the first entry >= key and tells whether it starts with the key (a
  // shorter key matches as a prefix; an empty key finds the first entry; a longer one
  // matches none). Without such an entry the cursor is past the end.
  bool seek(std::string_view key);
  // Positions on that very entry (true) or the next one after it (false).
  bool go_to(std::string_view key, uint32_t recno);

  bool valid() const { return valid_; }
  uint32_t recno() const { return recno_; }
  const std::string& key() const { return key_; }

 private:
  bool restore(ntx::Path& path);
  void take(const ntx::Path& path);
  void clear() { valid_ = false; }

  NtxFile& file_;
  bool valid_ = false;
  std::string key_;
  uint32_t recno_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> steps_;  // page and slot, root first
  uint64_t version_ = 0;
};

}  // namespace kova::table
