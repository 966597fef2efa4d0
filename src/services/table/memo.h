// The dBASE III memo file (.DBT): 512-byte blocks, a header block with the next free
// block, texts ended by 0x1A 0x1A. Reads tolerate damage; writes keep the layout exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/files/io.h"

namespace kova::table {

inline constexpr uint32_t kMemoBlock = 512;
// The longest text read from a memo file: a damaged file whose text lacks its end
// mark is not read whole into memory.
inline constexpr size_t kMaxMemoText = 16u * 1024u * 1024u;

class MemoFile {
 public:
  // Writes a new memo file holding only its header block (next free = 1).
  // `like`, when given, is the memo file it will replace: the new one takes its
  // owner, group and permission bits.
  static void create(io::FileIO& io, const std::string& path, const io::FileInfo* like = nullptr);
  // Opens an existing memo file; a missing one is an open error.
  static std::unique_ptr<MemoFile> open(io::FileIO& io, const std::string& path, bool read_only);
  ~MemoFile();
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  const std::string& path() const { return path_; }

  // The text at a block, up to its 0x1A or the end of the file; a block 0 or one past
  // the end of the file is the empty text.
  std::string read(uint32_t block);
  // Stores a text and returns its first block (0 for the empty text, which takes no
  // space). The old text is rewritten in place when the new one fits in its blocks,
  // else the new text is appended. Appending reads and updates the next free block:
  // the caller holds the table's header lock when other stations may append.
  uint32_t replace(uint32_t old_block, std::string_view text);
  uint32_t append(std::string_view text);
  void sync();

  // Why the text at a block cannot be read as written (empty when it is fine);
  // `blocks` receives the number of blocks the text occupies.
  std::string chain_fault(uint32_t block, uint32_t* blocks = nullptr);
  // Where the next text would go: max(next free, blocks in the file).
  uint32_t next_free();
  // The end of the blocks that the table's records name (1 + the highest below
  // `limit`), asked for only when the header cannot say where texts may go: when it
  // is missing, lags behind the file or lies far ahead of it. A file cut short has
  // lost its last texts, and a new one put where a record still names a lost one
  // would show as that record's text too, and be overwritten when it is edited.
  void set_named_end(std::function<uint64_t(uint64_t limit)> named_end) { named_end_ = std::move(named_end); }

 private:
  MemoFile(io::FileIO& io, std::string path, io::Handle h) : io_(io), path_(std::move(path)), h_(h) {}
  // Reads the text at a block: whether it ended at a 0x1A (else at the end of the file).
  std::string read_text(uint32_t block, bool& ended);
  // The length of the text at `block` up to its end mark or the end of the file,
  // read in small pieces whatever its length; `ended` when the mark was found.
  uint64_t text_length(uint32_t block, bool& ended);
  // Blocks between the end of a file cut short and `at`, where the next text goes,
  // become empty texts (and block 0 a header when the file had none): a record that
  // names one of them lost its text, and reads it empty, not as the zeros of a hole
  // running into the next text.
  void fill_gap_before(uint32_t at);
  [[noreturn]] void fail(const char* op, io::Status st) const;
  uint64_t file_size();

  io::FileIO& io_;
  std::string path_;
  io::Handle h_ = io::kNoHandle;
  std::function<uint64_t(uint64_t limit)> named_end_;
};

}  // namespace kova::table
