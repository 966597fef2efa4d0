// A seam that passes every call through to another and runs a hook before each: the
// Runtime uses it to bring the terminal up to date between the steps of long work.
#pragma once

#include <functional>
#include <utility>

#include "services/files/io.h"

namespace kova::io {

class HookedIO : public FileIO {
 public:
  HookedIO(FileIO& inner, std::function<void()> hook) : inner_(inner), hook_(std::move(hook)) {}

  Status open(const std::string& path, unsigned flags, Handle& out) override;
  Status close(Handle h) override;
  Status read_at(Handle h, void* buf, size_t n, uint64_t off, size_t& got) override;
  Status write_at(Handle h, const void* buf, size_t n, uint64_t off) override;
  Status size(Handle h, uint64_t& out) override;
  Status truncate(Handle h, uint64_t size) override;
  Status sync(Handle h) override;
  Status lock(Handle h, uint64_t start, uint64_t len, LockKind kind) override;
  Status unlock(Handle h, uint64_t start, uint64_t len) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status remove(const std::string& path) override;
  Status stat(const std::string& path, FileInfo& out) override;
  Status list(const std::string& dir, std::vector<DirEntry>& out) override;
  Status mkdir(const std::string& path) override;
  Status sync_dir(const std::string& dir) override;
  Status real_path(const std::string& path, std::string& out) override;
  Status keep_owner(Handle h, const FileInfo& like) override;

 private:
  void tick() {
    if (hook_) hook_();
  }

  FileIO& inner_;
  std::function<void()> hook_;
};

}  // namespace kova::io
