// The record scan, field lists and bulk-written new tables that COPY TO, SORT TO and
// APPEND FROM share.
#include "services/table/copy_records.h"

#include <cctype>

#include "services/expr/syntax_error.h"
#include "services/table/copy_text.h"
#include "services/table/dbf_field.h"
#include "services/table/workspace.h"
#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::table {
namespace {

// Records per staged write: about 4 MB.
constexpr size_t kBatchBytes = 4u << 20;

bool holds(Workspace& ws, int n, const Expression& cond) {
  ExprContext& ctx = ws.expr_context();
  Workspace::AreaScope in_area(ws, n);
  Value v = cond.eval(ctx);
  // A value that is not logical counts as false, so a numeric FOR takes no records and a numeric
  // WHILE stops at once.
  return v.is_logic() && v.truth();
}

}  // namespace

std::optional<Expression> compile_condition(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  try {
    return Expression::compile(t);
  } catch (const SyntaxError& e) {
    throw RuntimeError(ErrorKind::ExpressionError, e.text(), {Value::chr(std::string(t))});
  }
}

uint64_t scan_area(Workspace& ws, int n, std::string_view for_cond, std::string_view while_cond,
                   const std::function<void(Table&)>& visit) {
  Area& a = ws.area(n);
  Table& t = a.table();
  // Both texts are compiled before the area moves, so a syntax error leaves the current record
  // where it was.
  const std::optional<Expression> for_expr = compile_condition(for_cond);
  const std::optional<Expression> while_expr = compile_condition(while_cond);
  if (!while_expr) a.go_top();
  // In record order the records come in large blocks; in index order they would not.
  const bool ahead = a.index_order() == 0;
  if (ahead) t.set_read_ahead(true);
  // Switches read-ahead off on every way out, including an exception from a condition or from
  // visit.
  struct ReadAheadOff {
    Table& t;
    bool on;
    ~ReadAheadOff() {
      if (on) t.set_read_ahead(false);
    }
  } off{t, ahead};
  uint64_t visited = 0;
  for (; !a.eof(); a.skip()) {
    // WHILE is tested before FOR: a record that fails WHILE ends the scan and stays current, while
    // one that fails only FOR is passed over and not counted.
    if (while_expr && !holds(ws, n, *while_expr)) break;
    if (for_expr && !holds(ws, n, *for_expr)) continue;
    visit(t);
    ++visited;
  }
  return visited;
}

std::vector<int> choose_fields(const Table& t, const std::vector<std::string>& names, const char* command) {
  std::vector<int> chosen;
  if (names.empty()) {
    for (int i = 0; i < t.field_count(); ++i) chosen.push_back(i);
    return chosen;
  }
  for (const std::string& raw : names) {
    std::string name = text::upper_alltrim(raw);
    size_t arrow = name.find("->");
    // For cust->name the text after the arrow is looked up and the alias is dropped. A name listed
    // twice is chosen twice.
    if (arrow != std::string::npos) name = text::upper_alltrim(std::string_view(name).substr(arrow + 2));
    int f = t.field_index(name);
    if (f < 0)
      throw RuntimeError(ErrorKind::UndefinedIdentifier, std::string(command) + " FIELDS _1", {Value::chr(raw)})
          .with_subject(name);
    chosen.push_back(f);
  }
  return chosen;
}

std::vector<FieldSpec> specs_of(const Table& t, const std::vector<int>& chosen) {
  std::vector<FieldSpec> specs;
  for (int i : chosen) {
    const FieldDesc& f = t.fields()[static_cast<size_t>(i)];
    specs.push_back({f.name, f.type, f.len, f.dec});
  }
  return specs;
}

void require_not_in_use(io::FileIO& io, const std::string& path) {
  io::Handle h;
  if (!io.open(path, io::kWrite, h).ok()) return;  // nothing there to disturb (or nothing we could replace)
  // The lock is a probe: the handle is closed whether or not it was granted, with the status kept
  // for the error below.
  io::Status st = io.lock(h, kLockBase, 1, io::LockKind::Write);
  io.close(h);
  if (!st.ok())
    throw RuntimeError(ErrorKind::OpenError,
                       st.err == ENOLCK ? "the file system keeps no locks (ENOLCK)" : "the table is in use elsewhere")
        .with_subject(path)
        .with_os_error(st.err);
}

NewTable::NewTable(io::FileIO& io, Clock& clock, const std::string& target, const std::vector<FieldSpec>& fields)
    : io_(io), target_(target), temp_(temp_sibling(target)) {
  require_not_in_use(io, target);
  OpenOptions o;
  o.mode = OpenMode::Exclusive;
  try {
    Table::create(io, clock, temp_, fields);
    if (Table::open(io, clock, temp_, o, table_) != OpenStatus::Ok)
      throw RuntimeError(ErrorKind::OpenError, "the table is in use elsewhere").with_subject(temp_);
  } catch (...) {
    // No destructor runs for a constructor that throws, so the half-made files are removed here;
    // the memo file is tried regardless, as has_memo_ is not set yet.
    table_.reset();
    io_.remove(temp_);
    io_.remove(Table::memo_path_for(temp_));
    throw;
  }
  has_memo_ = table_->header().has_memo();
  batch_.reserve(kBatchBytes + record_len());
}

NewTable::~NewTable() {
  if (done_) return;
  table_.reset();
  io_.remove(temp_);
  if (has_memo_) io_.remove(Table::memo_path_for(temp_));
}

char* NewTable::add_record() {
  // Flushes before a record would take the batch past 4194304 bytes: of 100-byte records 41943 fit
  // (4194300 bytes) and the next one flushes. Earlier records must be filled in by then.
  if (batch_.size() + record_len() > kBatchBytes) flush();
  batch_.append(record_len(), ' ');
  return batch_.data() + batch_.size() - record_len();
}

// The text goes to the memo file at once, not with the batch. Empty text gives block 0, which is
// stored as ten blanks.
std::string NewTable::memo(std::string_view text) { return memo_field_text(table_->append_memo(text)); }

void NewTable::flush() {
  if (batch_.empty()) return;
  // The first call passes 0, which makes stage_records read the count again and trim what lies
  // past it; later calls pass the number already written, so the batches follow one another.
  table_->stage_records(staged_, batch_);
  staged_ += static_cast<uint32_t>(batch_.size() / record_len());
  batch_.clear();
}

uint32_t NewTable::finish() {
  flush();
  table_->commit_staged(staged_);
  table_->commit();
  table_.reset();
  // The memo file first: should the second rename fail, the old table (which was to
  // be replaced) may have lost its texts, never the new one its records.
  io::Status st;
  if (has_memo_) st = io_.rename(Table::memo_path_for(temp_), Table::memo_path_for(target_));
  if (st.ok()) st = io_.rename(temp_, target_);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "rename").with_subject(target_).with_os_error(st.err);
  // Set only after both renames, so that after a failure the destructor still removes the
  // temporary files.
  done_ = true;
  size_t slash = target_.find_last_of('/');
  // Makes the renames themselves last through a crash. The directory is "." for a bare name, "/"
  // for /a.dbf and "/d" for /d/a.dbf.
  io_.sync_dir(slash == std::string::npos ? std::string(".") : target_.substr(0, slash == 0 ? 1 : slash));
  return staged_;
}

}  // namespace kova::table
