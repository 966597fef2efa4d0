// The low-level file handles of the language (FOPEN, FCREATE, FREAD, FREADSTR, FWRITE,
// FSEEK, FCLOSE, FERROR) as DOS numbered them, owned by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "services/files/dos_names.h"
#include "services/files/io.h"

namespace kova::files {

class FileHandles {
 public:
  // Handles are numbered from 5 (0 to 4 were the standard devices of DOS); at most
  // `max_open` are open at once.
  FileHandles(io::FileIO& fs, const DosNames& names, int max_open = 250);
  ~FileHandles();  // closes whatever the program left open
  FileHandles(const FileHandles&) = delete;
  FileHandles& operator=(const FileHandles&) = delete;

  static constexpr int kFirstHandle = 5;

  // Mode 0 reads, 1 writes, 2 both; the DOS sharing bits (16 to 64) are accepted and
  // left to the locks of the table layer. -1 on failure.
  int fopen(std::string_view name, int mode = 0);
  // Creates (or empties) a file and opens it to read and write; -1 on failure.
  int fcreate(std::string_view name, int attribute = 0);
  // Reads up to `count` bytes at the handle's position; fewer at the end of the file.
  std::string fread(int handle, size_t count);
  // As fread, but the text ends before the first 0 byte; the position still moves past
  // every byte read.
  std::string freadstr(int handle, size_t count);
  // Writes the bytes; the count written (less than asked only on an error).
  size_t fwrite(int handle, std::string_view bytes);
  // Origin 0 from the start, 1 from the position, 2 from the end; the new position.
  // A position before the start is refused (seek error) and the old one is kept.
  int64_t fseek(int handle, int64_t offset, int origin = 0);
  bool fclose(int handle);
  // The DOS error code of the last operation: 0 after success.
  int ferror() const { return error_; }
  size_t open_count() const { return open_.size(); }

 private:
  struct OpenFile {
    io::Handle io = io::kNoHandle;
    bool can_read = false;
    bool can_write = false;
    uint64_t pos = 0;
  };
  OpenFile* lookup(int handle);
  int open_with(std::string_view name, unsigned flags, bool can_read, bool can_write);
  int next_free_number() const;

  io::FileIO& fs_;
  const DosNames& names_;
  int max_open_;
  int error_ = 0;
  std::map<int, OpenFile> open_;
};

}  // namespace kova::files
