// Memo texts in 512-byte blocks.
#include "services/table/memo.h"

#include <algorithm>

#include "services/value/error.h"

namespace kova::table {
namespace {

constexpr char kEnd = 0x1A;
// The most blocks the header's next free may lead the file by and still be believed
// (32 MiB of texts whose writes never reached the disk).
constexpr uint64_t kMemoHeaderLead = 65536;

uint32_t blocks_for(size_t text_len) { return static_cast<uint32_t>((text_len + 2 + kMemoBlock - 1) / kMemoBlock); }

std::string header_block(uint32_t next_free) {
  std::string b(kMemoBlock, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((next_free >> (8 * i)) & 0xFF);
  b[16] = 0x03;
  return b;
}

// A text the file could not give back as it was stored: one holding the end mark, or
// one longer than a read takes.
void refuse_unstorable(std::string_view text) {
  if (text.find(kEnd) != std::string_view::npos)
    throw RuntimeError(ErrorKind::ExpressionError, "memo text holds the end mark CHR(26)").as_statement();
  if (text.size() > kMaxMemoText)
    throw RuntimeError(ErrorKind::ExpressionError, "memo text longer than 16 MB").as_statement();
}

}  // namespace

void MemoFile::create(io::FileIO& io, const std::string& path, const io::FileInfo* like) {
  io::Handle h;
  io::Status st = io.open(path, io::kWrite | io::kCreate | io::kTruncate, h);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "create").with_subject(path).with_os_error(st.err);
  std::string b = header_block(1);
  if (like) st = io.keep_owner(h, *like);
  if (st.ok()) st = io.write_at(h, b.data(), b.size(), 0);
  if (st.ok()) st = io.sync(h);
  io.close(h);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "write").with_subject(path).with_os_error(st.err);
}

std::unique_ptr<MemoFile> MemoFile::open(io::FileIO& io, const std::string& path, bool read_only) {
  io::Handle h;
  io::Status st = io.open(path, read_only ? io::kRead : io::kWrite, h);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "memo file").with_subject(path).with_os_error(st.err);
  return std::unique_ptr<MemoFile>(new MemoFile(io, path, h));
}

MemoFile::~MemoFile() {
  if (h_ != io::kNoHandle) io_.close(h_);
}

void MemoFile::fail(const char* op, io::Status st) const {
  throw RuntimeError(ErrorKind::OpenError, op).with_subject(path_).with_os_error(st.err);
}

uint64_t MemoFile::file_size() {
  uint64_t n = 0;
  io::Status st = io_.size(h_, n);
  if (!st.ok()) fail("size", st);
  return n;
}

std::string MemoFile::read_text(uint32_t block, bool& ended) {
  ended = false;
  std::string out;
  if (block == 0) {
    ended = true;
    return out;
  }
  uint64_t off = static_cast<uint64_t>(block) * kMemoBlock;
  char buf[8192];
  for (;;) {
    size_t got = 0;
    io::Status st = io_.read_at(h_, buf, sizeof buf, off, got);
    if (!st.ok()) fail("read", st);
    const char* end = std::find(buf, buf + got, kEnd);
    const size_t room = kMaxMemoText - out.size();
    out.append(buf, std::min(static_cast<size_t>(end - buf), room));
    if (end != buf + got && static_cast<size_t>(end - buf) <= room) {
      ended = true;
      return out;
    }
    // The end of the file, or of the longest text, ends a text without its mark.
    if (got < sizeof buf || out.size() == kMaxMemoText) return out;
    off += got;
  }
}

std::string MemoFile::read(uint32_t block) {
  bool ended = false;
  std::string text = read_text(block, ended);
  // A longer text that ends (another program may write one) is refused rather than
  // cut short: a copy of it would lose its end without a word. One that runs to the
  // end of the file without its mark is damage, read no further than the limit.
  if (!ended && text.size() == kMaxMemoText) {
    const uint64_t whole = text_length(block, ended);
    if (ended && whole > kMaxMemoText)
      throw RuntimeError(ErrorKind::OpenError, "the memo text at block " + std::to_string(block) + " is " +
                                                   std::to_string(whole) +
                                                   " bytes long, more than the 16 MB this program reads")
          .with_subject(path_);
  }
  return text;
}

uint64_t MemoFile::text_length(uint32_t block, bool& ended) {
  ended = false;
  if (block == 0) {
    ended = true;
    return 0;
  }
  const uint64_t start = static_cast<uint64_t>(block) * kMemoBlock;
  uint64_t off = start;
  char buf[65536];
  for (;;) {
    size_t got = 0;
    io::Status st = io_.read_at(h_, buf, sizeof buf, off, got);
    if (!st.ok()) fail("read", st);
    const char* end = std::find(buf, buf + got, kEnd);
    if (end != buf + got) {
      ended = true;
      return off - start + static_cast<uint64_t>(end - buf);
    }
    off += got;
    if (got < sizeof buf) return off - start;
  }
}

uint32_t MemoFile::next_free() {
  char b[4] = {};
  size_t got = 0;
  io::Status st = io_.read_at(h_, b, 4, 0, got);
  if (!st.ok()) fail("read", st);
  uint32_t recorded = 0;
  if (got == 4)
    for (int i = 0; i < 4; ++i) recorded |= static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << (8 * i);
  uint64_t in_file = (file_size() + kMemoBlock - 1) / kMemoBlock;
  const bool believed = got == 4 && recorded >= 1 && recorded >= in_file && recorded <= in_file + kMemoHeaderLead;
  // A header far ahead of the blocks present is damage, not another writer's text:
  // following it would make a file of up to two terabytes, mostly holes. Past the
  // file's own end nothing is written yet, so that is where the next text goes.
  if (recorded > in_file + kMemoHeaderLead) recorded = 0;
  uint64_t next = std::max<uint64_t>({recorded, in_file, 1});
  // Nor past every text the records name, when the file may have been cut short.
  if (!believed && named_end_) next = std::max<uint64_t>(next, named_end_(next + kMemoHeaderLead));
  if (next >= UINT32_MAX) fail("memo file full", io::Status{EFBIG});
  return static_cast<uint32_t>(next);
}

void MemoFile::fill_gap_before(uint32_t at) {
  const uint64_t present = (file_size() + kMemoBlock - 1) / kMemoBlock;
  if (present >= at) return;
  // A piece at a time: the gap may be tens of megabytes.
  constexpr uint64_t kPiece = 2048;
  for (uint64_t first = present; first < at; first += kPiece) {
    const uint64_t n = std::min<uint64_t>(kPiece, at - first);
    std::string gap(static_cast<size_t>(n * kMemoBlock), '\0');
    for (uint64_t b = 0; b < n; ++b) {
      gap[static_cast<size_t>(b * kMemoBlock)] = kEnd;
      gap[static_cast<size_t>(b * kMemoBlock + 1)] = kEnd;
    }
    if (first == 0) gap.replace(0, kMemoBlock, header_block(at));
    io::Status st = io_.write_at(h_, gap.data(), gap.size(), first * kMemoBlock);
    if (!st.ok()) fail("write", st);
  }
}

uint32_t MemoFile::append(std::string_view text) {
  refuse_unstorable(text);
  if (text.empty()) return 0;
  uint32_t at = next_free();
  fill_gap_before(at);
  uint32_t blocks = blocks_for(text.size());
  std::string out(static_cast<size_t>(blocks) * kMemoBlock, '\0');
  std::copy(text.begin(), text.end(), out.begin());
  out[text.size()] = kEnd;
  out[text.size() + 1] = kEnd;
  // The text first, then the header: a crash in between leaves dead space, never a
  // header pointing past the data.
  io::Status st = io_.write_at(h_, out.data(), out.size(), static_cast<uint64_t>(at) * kMemoBlock);
  if (!st.ok()) fail("write", st);
  uint32_t next = at + blocks;
  std::string head = header_block(next).substr(0, 4);
  st = io_.write_at(h_, head.data(), head.size(), 0);
  if (!st.ok()) fail("write", st);
  return at;
}

uint32_t MemoFile::replace(uint32_t old_block, std::string_view text) {
  refuse_unstorable(text);
  if (text.empty()) return 0;
  if (old_block != 0 && static_cast<uint64_t>(old_block) * kMemoBlock < file_size()) {
    bool ended = false;
    std::string old = read_text(old_block, ended);
    // Only a text that ended with its mark owns whole blocks we may overwrite.
    if (ended && blocks_for(text.size()) <= blocks_for(old.size())) {
      std::string out(static_cast<size_t>(blocks_for(old.size())) * kMemoBlock, '\0');
      std::copy(text.begin(), text.end(), out.begin());
      out[text.size()] = kEnd;
      out[text.size() + 1] = kEnd;
      uint64_t off = static_cast<uint64_t>(old_block) * kMemoBlock;
      // Never write past the end of the file in place: a text at the end may lack padding.
      size_t keep =
          static_cast<size_t>(std::min<uint64_t>(out.size(), std::max<uint64_t>(file_size() - off, text.size() + 2)));
      io::Status st = io_.write_at(h_, out.data(), keep, off);
      if (!st.ok()) fail("write", st);
      return old_block;
    }
  }
  return append(text);
}

void MemoFile::sync() {
  io::Status st = io_.sync(h_);
  if (!st.ok()) fail("sync", st);
}

std::string MemoFile::chain_fault(uint32_t block, uint32_t* blocks) {
  if (blocks) *blocks = 0;
  if (block == 0) return {};
  uint64_t size = file_size();
  if (static_cast<uint64_t>(block) * kMemoBlock >= size)
    return "names memo block " + std::to_string(block) + " beyond the end of the memo file";
  bool ended = false;
  const uint64_t length = text_length(block, ended);
  if (blocks) *blocks = blocks_for(static_cast<size_t>(std::min<uint64_t>(length, UINT32_MAX)));
  if (!ended)
    return "memo text at block " + std::to_string(block) + " runs to the end of the memo file without its end mark";
  if (length > kMaxMemoText)
    return "memo text at block " + std::to_string(block) + " is " + std::to_string(length) +
           " bytes long, more than the 16 MB this program reads or copies";
  return {};
}

}  // namespace kova::table
