// PACK and ZAP: the table is rebuilt in a new file that is locked, synced and renamed
// over the old one, so a crash at any point leaves either the old or the new table;
// and the batched pass over all records that the rebuild and the check share.
#include <algorithm>

#include "services/table/table.h"
#include "services/value/error.h"

namespace kova::table {
namespace {

std::string sibling(const std::string& path, const char* ext) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string dir_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

void Table::pack() { rebuild(true); }
void Table::zap() { rebuild(false); }

void Table::read_in_batches(const std::function<void(uint32_t first, std::string_view records)>& visit) {
  const uint32_t batch = std::max<uint32_t>(1, (1u << 20) / std::max<uint32_t>(1, hdr_.record_len));
  std::string in;
  for (uint32_t first = 1; first <= count_; first += batch) {
    const uint32_t n = std::min(batch, count_ - first + 1);
    in.resize(static_cast<size_t>(n) * hdr_.record_len);
    size_t got = 0;
    const io::Status st = io_.read_at(h_, in.data(), in.size(), hdr_.record_offset(first), got);
    if (!st.ok()) fail("read", st);
    visit(first, std::string_view(in.data(), got - got % hdr_.record_len));
  }
}

void Table::rebuild(bool keep_live_records) {
  require_exclusive();
  drop_read_ahead();
  read_count();
  const std::string tmp = sibling(path_, ".$PK");
  io::Handle nh;
  io::Status st = io_.open(tmp, io::kWrite | io::kCreate | io::kTruncate, nh);
  if (!st.ok()) fail("create", st);
  // Until the new file replaces the old one, any way out closes and removes it.
  struct NewFile {
    io::FileIO& io;
    io::Handle h;
    std::string path;
    bool adopted = false;
    ~NewFile() {
      if (adopted) return;
      io.close(h);
      io.remove(path);
    }
  } guard{io_, nh, tmp};
  // The new file is ours alone from the start: nobody opens it between the rename
  // and the moment we would otherwise lock it.
  st = io_.lock(nh, kLockBase, 1, io::LockKind::Write);
  if (!st.ok()) fail("lock", st);

  DbfHeader nh_hdr = hdr_;
  nh_hdr.version = hdr_.has_memo() ? kVersionMemo : kVersionPlain;
  nh_hdr.header_len = static_cast<uint32_t>(kFileHeaderSize + kDescriptorSize * hdr_.fields.size() + 1);
  LocalTime now = clock_.now();
  nh_hdr.year = now.year;
  nh_hdr.month = now.month;
  nh_hdr.day = now.day;
  // The records first; the header with the final count is written last.
  nh_hdr.count = keep_live_records ? copy_live_records(nh, nh_hdr.header_len) : 0;
  const char end = static_cast<char>(kEndOfFile);
  st = io_.write_at(nh, &end, 1, nh_hdr.record_offset(nh_hdr.count + 1));
  if (!st.ok()) fail("write", st);
  std::string head = build_header(nh_hdr);
  st = io_.write_at(nh, head.data(), head.size(), 0);
  if (st.ok()) st = io_.sync(nh);
  if (st.ok()) st = io_.rename(tmp, path_);
  if (!st.ok()) fail("write", st);
  guard.adopted = true;
  adopt_rebuilt_file(nh, nh_hdr);
  // Emptied records need no memo texts: the memo file starts afresh. A pack keeps
  // the memo file as it is, so every surviving block number stays right.
  if (!keep_live_records && memo_) restart_memo_file();
  go(1);
}

uint32_t Table::copy_live_records(io::Handle to, uint64_t at) {
  uint32_t kept = 0;
  std::string out;
  read_in_batches([&](uint32_t, std::string_view records) {
    out.clear();
    for (size_t rec = 0; rec < records.size(); rec += hdr_.record_len) {
      if (records[rec] == static_cast<char>(kDeletedFlag)) continue;
      out.append(records, rec, hdr_.record_len);
      out[out.size() - hdr_.record_len] = static_cast<char>(kLiveFlag);
      ++kept;
    }
    const io::Status st = io_.write_at(to, out.data(), out.size(), at);
    if (!st.ok()) fail("write", st);
    at += out.size();
  });
  return kept;
}

void Table::adopt_rebuilt_file(io::Handle rebuilt, const DbfHeader& header) {
  // From here the new file is the table: hold it before anything else can go wrong.
  io::Handle old = h_;
  h_ = rebuilt;
  locks_ = std::make_unique<TableLocks>(io_, rebuilt, path_);
  hdr_ = header;
  notes_.clear();
  count_ = header.count;
  changed_ = false;
  // The old file is gone from the directory; mark it so that a station which opened
  // it just before the rename goes back to the name.
  const std::string mark = moved_file_header();
  io_.write_at(old, mark.data(), mark.size(), 0);
  io_.close(old);
  io_.sync_dir(dir_of(path_));
}

void Table::restart_memo_file() {
  const std::string memo_path = memo_->path();
  const std::string memo_tmp = sibling(memo_path, ".$PM");
  memo_.reset();
  try {
    MemoFile::create(io_, memo_tmp);
    const io::Status st = io_.rename(memo_tmp, memo_path);
    if (!st.ok()) fail("rename", st);
  } catch (...) {
    // The emptied table names no text, so the old memo file serves on as it is; the
    // table is not left without one until it is opened again.
    io_.remove(memo_tmp);
    try {
      memo_ = MemoFile::open(io_, memo_path, false);
    } catch (const RuntimeError&) {
      // The check then names the memo file that is not open.
    }
    go(1);
    throw;
  }
  io_.sync_dir(dir_of(memo_path));
  memo_ = MemoFile::open(io_, memo_path, false);
}

}  // namespace kova::table
