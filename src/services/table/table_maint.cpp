// PACK and ZAP: the table is rebuilt in a new file that is locked, synced and renamed
// over the old one, so a crash at any point leaves either the old or the new table;
// and the batched pass over all records that the rebuild and the check share.
#include <algorithm>
#include <optional>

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

// The file a name resolves to, with its owner and mode, refused when other names
// (hard links) share it: a rename can put only one name on the new file.
struct Replaced {
  std::string path;
  io::FileInfo info;
};

Replaced resolve_for_rename(io::FileIO& io, const std::string& name) {
  Replaced r;
  io::Status st = io.real_path(name, r.path);
  if (st.ok()) st = io.stat(r.path, r.info);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(name).with_os_error(st.err);
  if (r.info.links > 1)
    throw RuntimeError(ErrorKind::OpenError, "the file has " + std::to_string(r.info.links) +
                                                 " names (hard links): a rebuild would leave the others on the old "
                                                 "file; remove the other names first")
        .with_subject(name);
  return r;
}

}  // namespace

void Table::pack() { rebuild(true); }
void Table::zap() { rebuild(false); }

std::string Table::work_file_path() const {
  std::string real;
  if (!io_.real_path(path_, real).ok()) real = path_;
  return sibling(real, ".$PK");
}

void Table::remove_dead_work_file() {
  const std::string work = work_file_path();
  io::FileInfo info;
  if (!io_.stat(work, info).ok()) return;
  // A pack under way holds its work file locked; one that died holds nothing.
  io::Handle h;
  if (!io_.open(work, io::kWrite, h).ok()) return;
  const bool dead = io_.lock(h, kLockBase, 1, io::LockKind::Write).ok();
  if (dead) io_.remove(work);
  io_.close(h);
}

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
    if (progress_) progress_(first - 1 + n, count_);
  }
}

void Table::rebuild(bool keep_live_records) {
  require_exclusive();
  drop_read_ahead();
  read_count();
  // Links: the new file replaces the one the name resolves to, in its folder.
  const Replaced table_file = resolve_for_rename(io_, path_);
  std::optional<Replaced> memo_file;
  if (!keep_live_records && memo_) memo_file = resolve_for_rename(io_, memo_->path());
  const std::string tmp = sibling(table_file.path, ".$PK");
  io::Handle nh;
  io::Status st = io_.open(tmp, io::kWrite | io::kCreate | io::kTruncate, nh);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "create").with_subject(tmp).with_os_error(st.err);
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
  auto fail_new = [&](const char* op, io::Status s) {
    throw RuntimeError(ErrorKind::OpenError, op).with_subject(tmp).with_os_error(s.err);
  };
  // The new file is ours alone from the start: nobody opens it between the rename
  // and the moment we would otherwise lock it.
  st = io_.lock(nh, kLockBase, 1, io::LockKind::Write);
  if (!st.ok()) fail_new("lock", st);
  // The office's users keep their rights to the table whoever packs it.
  st = io_.keep_owner(nh, table_file.info);
  if (!st.ok()) fail_new("keep owner", st);

  // Every header byte but the count and the date stays as the file had it: the
  // version, the code page mark, reserved bytes, H and the field descriptors as written.
  DbfHeader nh_hdr = hdr_;
  LocalTime now = clock_.now();
  nh_hdr.year = now.year;
  nh_hdr.month = now.month;
  nh_hdr.day = now.day;
  // The records first; the header with the final count is written last.
  nh_hdr.count = keep_live_records ? copy_live_records(nh, tmp, nh_hdr.header_len) : 0;
  const char end = static_cast<char>(kEndOfFile);
  st = io_.write_at(nh, &end, 1, nh_hdr.record_offset(nh_hdr.count + 1));
  if (!st.ok()) fail_new("write", st);
  std::string head = raw_header_;
  const std::string counts = build_count_bytes(nh_hdr);
  head.replace(1, counts.size(), counts);
  st = io_.write_at(nh, head.data(), head.size(), 0);
  if (st.ok()) st = io_.sync(nh);
  if (!st.ok()) fail_new("write", st);
  st = io_.rename(tmp, table_file.path);
  if (!st.ok()) fail("rename", st);
  guard.adopted = true;
  adopt_rebuilt_file(nh, nh_hdr, table_file.path);
  raw_header_ = head;
  // Emptied records need no memo texts: the memo file starts afresh. A pack keeps
  // the memo file as it is, so every surviving block number stays right.
  if (memo_file) restart_memo_file(memo_file->path, memo_file->info);
  go(1);
}

uint32_t Table::copy_live_records(io::Handle to, const std::string& to_path, uint64_t at) {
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
    if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "write").with_subject(to_path).with_os_error(st.err);
    at += out.size();
  });
  return kept;
}

void Table::adopt_rebuilt_file(io::Handle rebuilt, const DbfHeader& header, const std::string& real_path) {
  // From here the new file is the table: hold it before anything else can go wrong.
  io::Handle old = h_;
  h_ = rebuilt;
  locks_ = std::make_unique<TableLocks>(io_, rebuilt, path_);
  hdr_ = header;
  notes_.clear();
  count_ = header.count;
  changed_ = false;
  // The old file is gone from every directory (it had no other name); mark it so
  // that a station which opened it just before the rename goes back to the name.
  const std::string mark = moved_file_header();
  io_.write_at(old, mark.data(), mark.size(), 0);
  io_.close(old);
  io_.sync_dir(dir_of(real_path));
}

void Table::restart_memo_file(const std::string& real_memo, const io::FileInfo& like) {
  const std::string memo_path = memo_->path();
  const std::string memo_tmp = sibling(real_memo, ".$PM");
  memo_.reset();
  try {
    MemoFile::create(io_, memo_tmp, &like);
    const io::Status st = io_.rename(memo_tmp, real_memo);
    if (!st.ok()) fail("rename", st);
  } catch (...) {
    // The emptied table names no text, so the old memo file serves on as it is; the
    // table is not left without one until it is opened again.
    io_.remove(memo_tmp);
    try {
      open_memo(memo_path, false);
    } catch (const RuntimeError&) {
      // The check then names the memo file that is not open.
    }
    go(1);
    throw;
  }
  io_.sync_dir(dir_of(real_memo));
  open_memo(memo_path, false);
}

}  // namespace kova::table
