// APPEND FROM a table or a text file: records are staged past the end of the current
// table in large writes under its file lock, their keys go into the open indexes, and
// one header write at the end counts them.
#include "services/table/copy_append.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "services/table/copy_records.h"
#include "services/table/dbf_field.h"
#include "services/table/internal/area_internal.h"
#include "services/table/workspace.h"
#include "services/value/error.h"
#include "services/value/number.h"
#include "services/value/text.h"

namespace kova::table {
namespace {

constexpr size_t kBatchBytes = 4u << 20;
// From this many new records on (and at least half as many as the table held) the
// indexes are rebuilt rather than added to entry by entry.
constexpr uint32_t kRebuildAt = 4096;

// The records being added to the current area's table. Until commit() nothing is
// counted; any other way out cuts the staged records off again.
class Staging {
 public:
  explicit Staging(Workspace& ws) : ws_(ws), area_(ws.current()), t_(area_.table()) {
    if (t_.shared() && !t_.locks().holds_file()) {
      if (!area_.flock()) {
        ws_.set_neterr(true);
        throw RuntimeError(ErrorKind::LockRequired, "APPEND FROM").with_subject(t_.path());
      }
      took_lock_ = true;
    }
    ws_.set_neterr(false);
    try {
      recno_before_ = area_.recno();
      first_ = t_.record_count() + 1;
    } catch (...) {
      release();
      throw;
    }
    batch_.reserve(kBatchBytes + t_.header().record_len);
  }
  ~Staging() {
    try {
      if (!done_ && wrote_) t_.drop_staged();
      // The buffer may show a staged record: back to where the pointer was.
      if (!done_) area_.go_to(recno_before_);
    } catch (...) {
      // The count was never written: the staged bytes are past the counted records.
    }
    release();
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  const std::vector<FieldDesc>& fields() const { return t_.fields(); }

  char* add_record() {
    const size_t len = t_.header().record_len;
    if (batch_.size() + len > kBatchBytes) flush();
    batch_.append(len, ' ');
    return batch_.data() + batch_.size() - len;
  }
  std::string memo(std::string_view text) {
    wrote_ = true;
    return memo_field_text(t_.append_memo(text));
  }

  uint64_t commit() {
    flush();
    if (!keys_listed_) area_.index_rebuilt_with_staged(staged_);
    t_.commit_staged(staged_);
    done_ = true;
    if (staged_ > 0) area_.index_appended(first_ + staged_ - 1);
    release();
    return staged_;
  }

 private:
  void flush() {
    if (batch_.empty()) return;
    wrote_ = true;
    t_.stage_records(staged_, batch_);
    const uint32_t n = static_cast<uint32_t>(batch_.size() / t_.header().record_len);
    // Keys go in before the count; once the append has grown large the indexes are
    // rebuilt with the staged records instead (the entries listed so far with them).
    if (keys_listed_ && area_.index_count() > 0) {
      const uint32_t added = staged_ + n;
      if (added >= kRebuildAt && added >= first_ / 2)
        keys_listed_ = false;
      else
        area_.index_staged(first_ + staged_, batch_);
    }
    staged_ += n;
    batch_.clear();
  }
  void release() {
    if (!took_lock_) return;
    took_lock_ = false;
    try {
      t_.unlock_file();
    } catch (...) {
      // Closing the table releases the lock in any case.
    }
  }

  Workspace& ws_;
  Area& area_;
  Table& t_;
  std::string batch_;
  uint32_t recno_before_ = 0;
  uint32_t first_ = 0;
  uint32_t staged_ = 0;
  bool took_lock_ = false;
  bool wrote_ = false;
  bool keys_listed_ = true;
  bool done_ = false;
};

// How one field of the target gets its bytes from a source record.
enum class Move { Blank, Bytes, Number, Memo, TextToMemo, MemoToText };

struct FieldMove {
  int from = -1;
  Move how = Move::Blank;
};

Move move_between(const FieldDesc& from, const FieldDesc& to) {
  if (from.type == to.type) {
    switch (to.type) {
      case 'M': return Move::Memo;
      case 'N': return from.len == to.len && from.dec == to.dec ? Move::Bytes : Move::Number;
      default: return Move::Bytes;  // C is padded or cut; D and L have one width
    }
  }
  if (from.type == 'C' && to.type == 'M') return Move::TextToMemo;
  if (from.type == 'M' && to.type == 'C') return Move::MemoToText;
  return Move::Blank;  // no conversion between other types: the field stays blank
}

void move_field(Staging& into, const FieldMove& m, const FieldDesc& to, Table& src, char* rec) {
  char* out = rec + to.offset;
  const size_t width = static_cast<size_t>(to.len);
  switch (m.how) {
    case Move::Blank: return;
    case Move::Bytes: {
      RawField raw = src.raw(m.from);
      std::memcpy(out, raw.bytes, std::min(width, static_cast<size_t>(raw.len)));
      return;
    }
    case Move::Number: {
      RawField raw = src.raw(m.from);
      std::string_view bytes(raw.bytes, static_cast<size_t>(raw.len));
      if (bytes.find_first_not_of(' ') == std::string_view::npos) return;  // blank stays blank
      double v = number::parse_field(bytes);
      std::string s = encode_field(to, Value::num(v, raw.len, raw.dec));
      std::memcpy(out, s.data(), width);
      return;
    }
    case Move::Memo:
    case Move::TextToMemo: {
      std::string text = src.get(m.from).text();
      if (m.how == Move::TextToMemo) text.resize(text::rtrim(text).size());
      const std::string stored = into.memo(text);
      std::memcpy(out, stored.data(), width);
      return;
    }
    case Move::MemoToText: {
      std::string text = src.get(m.from).text();
      std::memcpy(out, text.data(), std::min(width, text.size()));
      return;
    }
  }
}

// An error met at a source record or line names it.
[[noreturn]] void fail_at(RuntimeError& e, const std::string& path, const char* what, uint64_t n) {
  // A file that could not be written or read (the memo file, say) keeps its own name;
  // the source's record or line is added after it.
  if (e.kind() == ErrorKind::OpenError && !e.subject().empty())
    e.with_subject(e.subject() + " (at " + path + " " + what + " " + std::to_string(n) + ")");
  else
    e.with_subject(path + " " + what + " " + std::to_string(n));
  throw;
}

int free_area(Workspace& ws) {
  for (int n = kWorkAreas; n >= 1; --n)
    if (!ws.area(n).used()) return n;
  throw RuntimeError(ErrorKind::OpenError, "no free work area");
}

uint64_t append_from_table(Workspace& ws, const std::string& path, const AppendOptions& opts) {
  const std::string file = with_extension(ws.io(), path, ".DBF");
  const int target = ws.selected();
  ws.current().table();  // "database required" before anything is opened
  const int n = free_area(ws);
  Area& source = ws.area(n);
  UseOptions use;
  use.alias = default_alias(file);
  for (int i = 1; i <= kWorkAreas; ++i)
    if (ws.area(i).used() && ws.area(i).alias() == use.alias) use.alias = "APPEND_FROM";
  if (source.use(file, use) != OpenStatus::Ok) {
    ws.set_neterr(true);
    throw RuntimeError(ErrorKind::OpenError, "the table is in use elsewhere").with_subject(file);
  }
  struct CloseSource {
    Area& a;
    ~CloseSource() { a.close(); }
  } close_source{source};

  Workspace::AreaScope in_target(ws, target);
  Staging staging(ws);
  const std::vector<FieldDesc>& to = staging.fields();
  Table& src = source.table();
  std::vector<FieldMove> moves(to.size());
  for (size_t i = 0; i < to.size(); ++i) {
    moves[i].from = src.field_index(to[i].name);
    if (moves[i].from >= 0) moves[i].how = move_between(src.fields()[static_cast<size_t>(moves[i].from)], to[i]);
  }
  const uint64_t source_count = opts.progress ? src.record_count() : 0;
  scan_area(ws, n, opts.for_cond, {}, [&](Table& s) {
    if (opts.progress) opts.progress(s.recno(), source_count);
    char* rec = staging.add_record();
    rec[0] = static_cast<char>(s.deleted() ? kDeletedFlag : kLiveFlag);
    try {
      for (size_t i = 0; i < to.size(); ++i) move_field(staging, moves[i], to[i], s, rec);
    } catch (RuntimeError& e) {
      fail_at(e, file, "record", s.recno());
    }
  });
  return staging.commit();
}

uint64_t append_from_text(Workspace& ws, const std::string& file, const AppendOptions& opts) {
  TextLines lines(ws.io(), file, opts.text_limit);
  Staging staging(ws);
  const std::vector<FieldDesc>& to = staging.fields();
  // Text forms leave memo fields out.
  std::vector<const FieldDesc*> filled;
  for (const FieldDesc& f : to)
    if (f.type != 'M') filled.push_back(&f);
  std::vector<std::string_view> values;
  std::string_view line;
  io::FileInfo info;
  const uint64_t size = opts.progress && ws.io().stat(file, info).ok() ? info.size : 0;
  while (lines.next(line)) {
    if (opts.progress) opts.progress(lines.bytes_read(), size);
    char* rec = staging.add_record();
    try {
      if (opts.form == DataForm::Sdf) {
        size_t at = 0;
        for (const FieldDesc* f : filled) {
          if (at >= line.size()) break;  // a short line leaves the rest blank
          store_text_value(*f, line.substr(at, static_cast<size_t>(f->len)), rec + f->offset);
          at += static_cast<size_t>(f->len);
        }
      } else {
        split_delimited(line, opts.quote, values);
        const size_t k = std::min(values.size(), filled.size());
        for (size_t i = 0; i < k; ++i) store_text_value(*filled[i], values[i], rec + filled[i]->offset);
      }
    } catch (RuntimeError& e) {
      fail_at(e, file, "line", lines.line_number());
    }
  }
  return staging.commit();
}

}  // namespace

uint64_t append_records(
    Workspace& ws, const std::function<bool()>& more,
    const std::function<void(const std::vector<FieldDesc>& fields, char* record, const MemoWriter& memo)>& fill) {
  ws.current().table();
  Staging staging(ws);
  const MemoWriter memo = [&](std::string_view text) { return staging.memo(text); };
  while (more()) fill(staging.fields(), staging.add_record(), memo);
  return staging.commit();
}

uint64_t append_from(Workspace& ws, const std::string& path, const AppendOptions& opts) {
  ws.current().table();
  if (opts.form == DataForm::Table) return append_from_table(ws, path, opts);
  const std::string file = opts.name_as_given ? path : with_extension(ws.io(), path, ".TXT");
  io::FileInfo info;
  if (!ws.io().stat(file, info).ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(file).with_os_error(ENOENT);
  if (compile_condition(opts.for_cond)) {
    // The condition names the fields of the table: the lines become a work table of
    // its structure first, appended from in turn.
    Table& t = ws.current().table();
    const std::string work = temp_sibling(t.path()) + ".$AP";
    std::vector<FieldSpec> specs;
    for (const FieldDesc& f : t.fields()) specs.push_back({f.name, f.type, f.len, f.dec});
    struct RemoveWork {
      io::FileIO& io;
      std::string path;
      ~RemoveWork() {
        io.remove(path);
        io.remove(Table::memo_path_for(path));
      }
    } remove_work{ws.io(), work};
    {
      Table::create(ws.io(), ws.clock(), work, specs);
      Workspace::AreaScope in_work(ws, free_area(ws));
      UseOptions use;
      use.alias = "APPEND_TEXT";
      use.exclusive = true;
      if (ws.current().use(work, use) != OpenStatus::Ok)
        throw RuntimeError(ErrorKind::OpenError, "the table is in use elsewhere").with_subject(work);
      struct CloseWork {
        Area& a;
        ~CloseWork() { a.close(); }
      } close_work{ws.current()};
      AppendOptions plain = opts;
      plain.for_cond.clear();
      append_from_text(ws, file, plain);
    }
    AppendOptions from_work;
    from_work.for_cond = opts.for_cond;
    return append_from_table(ws, work, from_work);
  }
  return append_from_text(ws, file, opts);
}

}  // namespace kova::table
