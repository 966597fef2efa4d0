// Cursor moves over an index: first, last, next, prev, seek and resync by entry.
#include <cstring>

#include "services/table/internal/ntx_pager.h"
#include "services/table/ntx.h"

namespace kova::table {

using ntx::Path;

void NtxCursor::take(const Path& path) {
  ntx::PageRef leaf = file_.pager_->ref(path.back().page);
  const uint8_t* e = leaf.entry(path.back().slot);
  const size_t klen = static_cast<size_t>(file_.pager_->key_len());
  key_.assign(reinterpret_cast<const char*>(e), klen);
  recno_ = ntx::get32(e + klen);
  steps_.clear();
  for (const ntx::Step& s : path) steps_.emplace_back(s.page->no, s.slot);
  version_ = file_.pager_->version();
  valid_ = true;
}

// Finds the cursor's entry again: true when the path stands on it, false when it stands
// on the entry after it (the entry is gone) or is empty (nothing after it).
bool NtxCursor::restore(Path& path) {
  path.clear();
  ntx::Pager& pg = *file_.pager_;
  if (version_ == pg.version()) {
    for (auto [no, slot] : steps_) path.push_back({pg.fetch(no), slot});
    return true;
  }
  const auto* kp = reinterpret_cast<const uint8_t*>(key_.data());
  if (!file_.locate(kp, recno_, path)) {
    path.clear();
    return false;
  }
  ntx::PageRef leaf = pg.ref(path.back().page);
  const uint8_t* e = leaf.entry(path.back().slot);
  return std::memcmp(e, kp, key_.size()) == 0 && ntx::get32(e + key_.size()) == recno_;
}

bool NtxCursor::first() {
  return file_.pager_->read_op([&] {
    Path path;
    if (!file_.edge(path, false)) {
      clear();
      return false;
    }
    take(path);
    return true;
  });
}

bool NtxCursor::last() {
  return file_.pager_->read_op([&] {
    Path path;
    if (!file_.edge(path, true)) {
      clear();
      return false;
    }
    take(path);
    return true;
  });
}

bool NtxCursor::next() {
  if (!valid_) return false;
  return file_.pager_->read_op([&] {
    Path path;
    if (restore(path)) {
      if (!file_.step_next(path)) return false;
    } else if (path.empty()) {
      return false;
    }
    take(path);
    return true;
  });
}

bool NtxCursor::prev() {
  if (!valid_) return last();
  return file_.pager_->read_op([&] {
    Path path;
    restore(path);
    if (path.empty()) {
      // The entry is gone and nothing follows it: the one before it is the last.
      if (!file_.edge(path, true)) return false;
    } else if (!file_.step_prev(path)) {
      return false;
    }
    take(path);
    return true;
  });
}

bool NtxCursor::seek(std::string_view key) {
  const size_t klen = static_cast<size_t>(file_.pager_->key_len());
  return file_.pager_->read_op([&] {
    Path path;
    bool found = false;
    if (key.size() <= klen) {
      // The smallest entry that starts with the key: pad with the lowest byte.
      std::string target(key);
      target.resize(klen, '\0');
      if (file_.locate(reinterpret_cast<const uint8_t*>(target.data()), 0, path)) {
        const uint8_t* e = file_.pager_->ref(path.back().page).entry(path.back().slot);
        found = std::memcmp(e, key.data(), key.size()) == 0;
      } else {
        path.clear();
      }
    } else {
      // Longer than any key: no key equals it; stop after the keys it starts with.
      const auto* kp = reinterpret_cast<const uint8_t*>(key.data());
      bool on_entry = file_.locate(kp, UINT32_MAX, path);
      if (on_entry) {
        const uint8_t* e = file_.pager_->ref(path.back().page).entry(path.back().slot);
        if (std::memcmp(e, kp, klen) == 0 && ntx::get32(e + klen) == UINT32_MAX) on_entry = file_.step_next(path);
      }
      if (!on_entry) path.clear();
    }
    if (path.empty())
      clear();
    else
      take(path);
    return found;
  });
}

bool NtxCursor::go_to(std::string_view key, uint32_t recno) {
  const std::string k = file_.fit_key(key);
  return file_.pager_->read_op([&] {
    Path path;
    const auto* kp = reinterpret_cast<const uint8_t*>(k.data());
    if (!file_.locate(kp, recno, path)) {
      clear();
      return false;
    }
    take(path);
    return key_ == k && recno_ == recno;
  });
}

}  // namespace kova::table
