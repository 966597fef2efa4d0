// The page cache of one open index file: checked page reads, new and freed pages, and
// the lock and change-counter protocol that lets several stations share the file.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/files/io.h"
#include "services/table/internal/ntx_format.h"
#include "services/table/ntx.h"

namespace kova::table::ntx {

struct Page {
  uint32_t no = 0;
  std::vector<uint8_t> bytes;
  bool dirty = false;
};
using PagePtr = std::shared_ptr<Page>;

struct Step {
  PagePtr page;
  uint32_t slot = 0;
};

// Thrown inside a read operation when taking the lock showed that the file moved
// under the cached pages: the operation runs again from the start.
struct Restart {};

class Pager {
 public:
  Pager(io::FileIO& io, std::string path, io::Handle handle, const NtxOptions& opts);
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

  // Reads and checks the header (at open; takes the read lock when shared).
  void load_header();
  void set_header(const Header& h) { hdr_ = h; }
  const Header& header() const { return hdr_; }
  Header& edit_header() {
    header_dirty_ = true;
    return hdr_;
  }
  void set_key_text(std::string text) {
    edit_header().key_text = std::move(text);
    text_set_ = true;
  }
  // Takes the key text from the file as it is now (it may have been cut back there).
  void reread_key_text();
  int key_len() const { return hdr_.key.length; }
  bool shared() const { return opts_.shared; }
  PageRef ref(const PagePtr& p) const { return PageRef(p->bytes.data(), hdr_.key.length); }

  // A leaf or inner page (or a free one when asked), checked when it comes from the disk.
  PagePtr fetch(uint32_t no, bool allow_free = false);
  // A page for new content (a freed one or a new one at the end); the caller inits it.
  PagePtr allocate();
  void release(const PagePtr& p);
  void touch(const PagePtr& p);

  template <class F>
  auto read_op(F&& f) {
    begin_op(false);
    for (;;) {
      try {
        auto result = f();
        end_op();
        return result;
      } catch (const Restart&) {
        continue;  // the lock is held now and the cache was dropped
      } catch (...) {
        end_op();
        throw;
      }
    }
  }

  template <class F>
  auto write_op(F&& f) {
    begin_op(true);
    try {
      auto result = f();
      commit();
      end_op();
      return result;
    } catch (...) {
      abort_changes();
      end_op();
      throw;
    }
  }

  // Bumped whenever the tree may differ from what a cursor last saw.
  uint64_t version() const { return version_; }
  // Writes whole sealed pages starting at page `first` (bulk build).
  void write_pages(uint32_t first, const uint8_t* bytes, size_t count);
  void write_header();
  void truncate_file();
  void sync();
  void lock_for_build() { lock_as(io::LockKind::Write); }
  void unlock_after_build() { end_op(); }

  [[noreturn]] void corrupted(const std::string& why) const;
  [[noreturn]] void io_failed(io::Status st) const;
  const std::string& path() const { return path_; }
  // What the last "index file corrupted" found wrong.
  const std::string& last_fault() const { return last_fault_; }

 private:
  void begin_op(bool write);
  void end_op();
  // Writes the change: a journal of the pages it overwrites, the header naming it, the
  // pages, and the header that ends it (ntx_journal.cpp).
  void commit();
  io::Status write_journal(uint32_t at, const std::vector<uint32_t>& pages);
  // Puts back the pages a change that did not finish had overwritten, when the header
  // names a journal. Needs the write lock (or the file alone).
  void recover_journal();
  // Finds the header naming a journal: waits for its writer, or undoes its change.
  void settle_journal();
  io::Status put_header(const Header& h);
  void abort_changes();
  void take_lock(io::LockKind kind);
  void lock_as(io::LockKind kind) {
    take_lock(kind);
    locked_ = true;
    lock_kind_ = kind;
  }
  // Re-reads the header; when another station changed the file, drops the cache.
  void refresh_header();
  void drop_cache();
  void trim_cache();
  void take_key_text(const uint8_t* header);
  PagePtr read_page(uint32_t no);

  io::FileIO& io_;
  std::string path_;
  io::Handle h_;
  NtxOptions opts_;
  Header hdr_;
  Header saved_;  // the header before the running change, restored when it fails
  bool header_dirty_ = false;
  bool text_set_ = false;  // the running change sets the key text itself
  bool in_op_ = false;
  bool locked_ = false;
  io::LockKind lock_kind_ = io::LockKind::Read;
  uint64_t version_ = 1;
  std::unordered_map<uint32_t, PagePtr> cache_;
  std::vector<PagePtr> dirty_;
  std::unordered_map<uint32_t, std::vector<uint8_t>> before_;
  mutable std::string last_fault_;
};

}  // namespace kova::table::ntx
