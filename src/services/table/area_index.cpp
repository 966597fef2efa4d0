// The index files of a work area: opening the list, choosing the order, INDEX ON,
// REINDEX and the rebuild after PACK / ZAP, and keeping every open index up to date
// when a record is appended or a key field replaced.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "services/expr/context.h"
#include "services/expr/functions.h"
#include "services/table/internal/area_internal.h"
#include "services/table/workspace.h"
#include "services/value/text.h"

namespace kova::table {
namespace {

bool usable_sample(const Value& v) {
  switch (v.type()) {
    case Type::Char: return !v.text().empty();
    case Type::Num:
    case Type::Date:
    case Type::Logic: return true;
    default: return false;
  }
}

// The field a key is when the key is nothing but one field of this table (as every
// key of the log is), -1 otherwise. Such a name always means the field: a field of the
// area comes before a variable of the same name.
bool is_name(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

int plain_field(const Table& t, const Expression& key) {
  if (key.uses_macros()) return -1;
  const std::string_view name = text::trim(key.text());
  return is_name(name) ? t.field_index(name) : -1;
}

// A key of one field of this table, "+" and a call without arguments: the key of a
// build with a progress bar (SHIPNAME+FCINDEX()). `field` is -1 for any other key.
struct FieldThenCall {
  int field = -1;
  Expression call;
  std::string name;  // of the function called
};

FieldThenCall field_then_call(const Table& t, const Expression& key) {
  FieldThenCall out;
  if (key.uses_macros()) return out;
  const std::string_view text = key.text();
  const size_t plus = text.find('+');
  if (plus == std::string_view::npos) return out;
  const std::string_view name = text::trim(text::ltrim(text.substr(0, plus)));
  const std::string_view call = text::trim(text::ltrim(text.substr(plus + 1)));
  const size_t open = call.find('(');
  if (!is_name(name) || open == std::string_view::npos || call.back() != ')') return out;
  const std::string_view function = text::trim(call.substr(0, open));
  if (!is_name(function)) return out;
  if (!text::trim(text::ltrim(call.substr(open + 1, call.size() - open - 2))).empty()) return out;
  const int field = t.field_index(name);
  if (field < 0) return out;
  out.call = compile_in(call, Place::IndexKey);
  out.name = text::upper(function);
  out.field = field;
  return out;
}

}  // namespace

std::string Area::key_of_current(OpenIndex& ix) {
  ExprContext& ctx = ws_.expr_context();
  Workspace::AreaScope in_area(ws_, number_);
  PlaceScope at(ctx, Place::IndexKey);
  if (ix.spec.type == NtxKeyType::Char) {
    std::string out;
    Type t = ix.key.eval_to_key(ctx, out);
    if (t != Type::Char && t != Type::Memo)
      throw RuntimeError(ErrorKind::TypeMismatch, "INDEX ON _1", {Value::chr(ix.key_text)}).in(Place::IndexKey);
    out.resize(static_cast<size_t>(ix.spec.length), ' ');
    return out;
  }
  Value v = ix.key.eval(ctx);
  try {
    return encode_key(v, ix.spec);
  } catch (RuntimeError& e) {
    e.in(Place::IndexKey);
    throw;
  }
}

std::unique_ptr<Area::OpenIndex> Area::open_index(const std::string& path) {
  NtxOptions o;
  o.shared = table_->shared();
  o.read_only = table_->read_only();
  o.clock = &ws_.clock();
  auto ix = std::make_unique<OpenIndex>();
  ix->file = NtxFile::open(ws_.io(), with_extension(ws_.io(), path, ".NTX"), o);
  ix->key_text = ix->file->key_text();
  ix->spec = ix->file->key_spec();
  ix->key = compile_in(ix->key_text, Place::IndexKey);
  ix->cursor = std::make_unique<NtxCursor>(*ix->file);
  // An index of another table (two files swapped, a name mistyped) would answer with
  // this table's records: its key must evaluate here, to the type the index holds.
  try {
    key_of_current(*ix);
  } catch (const RuntimeError& e) {
    throw RuntimeError(ErrorKind::IndexCorrupted, "the key " + ix->key_text + " does not fit " +
                                                      default_alias(table().path()) + ": " + e.description() +
                                                      (e.subject().empty() ? std::string() : " " + e.subject()))
        .with_subject(ix->file->path());
  }
  cover_counted(*ix);
  return ix;
}

void Area::cover_counted(OpenIndex& ix) {
  Table& t = table();
  // The count first: the coverage only grows while the table does, so a count read
  // before it that is still above it names records that were never listed.
  const uint32_t count = t.record_count();
  const uint32_t top = ix.file->records_covered();
  if (top == NtxFile::kCoverageUnknown || top >= count) return;
  const std::string range = "records " + std::to_string(top + 1) + " to " + std::to_string(count);
  if (t.read_only())
    throw RuntimeError(ErrorKind::IndexCorrupted, "the index lacks " + range + ", appended without it: rebuild it")
        .with_subject(ix.file->path());
  NtxEntries missing(ix.spec.length);
  missing.reserve(count - top);
  const uint32_t was = t.recno();
  for (uint32_t r = top + 1; r <= count; ++r) {
    if (!read_record(r)) break;
    missing.add(key_of_current(ix), r);
  }
  ix.file->cover(missing, count);
  read_record(was);
}

std::unique_ptr<Area::OpenIndex> Area::build_index(Expression key, const std::string& path, bool unique,
                                                   uint32_t staged, const IndexProgress& progress) {
  Table& t = table();
  ExprContext& ctx = ws_.expr_context();
  const uint32_t count = t.record_count();
  // The key's type and width come from the first record (the blank one when empty).
  read_record(count > 0 ? 1 : 0);
  Value sample;
  {
    Workspace::AreaScope in_area(ws_, number_);
    PlaceScope at(ctx, Place::IndexKey);
    sample = key.eval(ctx);
  }
  if (!usable_sample(sample)) throw RuntimeError(ErrorKind::ZeroLengthKey).in(Place::IndexKey).with_subject(path);
  // A wider key would be cut: every key the same blank-padded start, the order lost.
  if (sample.type() == Type::Char && sample.text().size() > static_cast<size_t>(kNtxMaxKeyLength))
    throw RuntimeError(ErrorKind::ExpressionError,
                       "INDEX ON " + key.text() + ": the key is " + std::to_string(sample.text().size()) +
                           " bytes wide, an index holds at most " + std::to_string(kNtxMaxKeyLength))
        .in(Place::IndexKey)
        .with_subject(path);

  auto ix = std::make_unique<OpenIndex>();
  ix->key = std::move(key);
  ix->key_text = ix->key.text();
  ix->spec = key_spec_for(sample);
  NtxEntries entries(ix->spec.length);
  entries.reserve(count + staged);
  // A key that is one field is read from the record itself: the stored bytes of a
  // character field, the value of another, as the expression would give them, without
  // evaluating it once per record.
  const int field = plain_field(t, ix->key);
  const FieldDesc* fd = field >= 0 ? &t.fields()[static_cast<size_t>(field)] : nullptr;
  const bool stored_key = fd && ix->spec.type == NtxKeyType::Char && fd->type == 'C' && fd->len == ix->spec.length;
  const bool value_key = fd && ix->spec.type != NtxKeyType::Char && fd->type != 'C' && fd->type != 'M';
  // The progress bar's key: the field read as above, only the call evaluated, the two
  // joined as "+" joins them. A call that answers another type (a number to a text)
  // has the whole key evaluated instead.
  const FieldThenCall then_call = fd ? FieldThenCall{} : field_then_call(t, ix->key);
  const char then_type = then_call.field >= 0 ? t.fields()[static_cast<size_t>(then_call.field)].type : ' ';
  const bool then_text = ix->spec.type == NtxKeyType::Char && then_type == 'C';
  const bool then_number = ix->spec.type == NtxKeyType::Num && (then_type == 'N' || then_type == 'F');
  // A function of the program is called as the expression would call it, without
  // finding it again at each record: held for the build while no function changes.
  const std::shared_ptr<const FunctionDef> held =
      then_call.field >= 0 ? ctx.funcs.find(then_call.name) : std::shared_ptr<const FunctionDef>();
  const FunctionDef* held_program = held && held->program ? held.get() : nullptr;
  const uint64_t held_generation = ctx.funcs.generation();
  // The key of the record in hand, built in one buffer for the whole build: a key
  // made afresh at each record cost an allocation and its release per record.
  std::string key_buf;
  auto field_then_call_key = [&]() -> std::string_view {
    // The field before the call, as "+" reads its operands.
    double number = 0;
    size_t field_len = 0;
    if (then_text) {
      const RawField raw = t.raw(then_call.field);
      field_len = static_cast<size_t>(raw.len);
      if (key_buf.size() < field_len) key_buf.resize(field_len);
      std::memcpy(key_buf.data(), raw.bytes, field_len);
    } else if (then_number) {
      number = t.get(then_call.field).number();
    }
    const Value tail = [&] {
      Workspace::AreaScope in_area(ws_, number_);
      PlaceScope at(ctx, Place::IndexKey);
      if (held_program && !ctx.probing && ctx.funcs.generation() == held_generation) return held_program->body(ctx, {});
      return then_call.call.eval(ctx);
    }();
    // The entries pad a shorter key with blanks and cut a longer one, as the
    // expression's key is.
    if (then_text && tail.is_text() && field_len + tail.text().size() <= kMaxExprText) {
      if (tail.text().empty()) return std::string_view(key_buf).substr(0, field_len);
      key_buf.resize(field_len);
      key_buf.append(tail.text());
      return key_buf;
    }
    if (then_number && tail.is_num())
      key_buf = encode_number_key(number + tail.number(), ix->spec);
    else
      key_buf = key_of_current(*ix);
    return key_buf;
  };
  // Lists every record under the key `add` gives it, in one pass in record order
  // (the records read in large blocks), then the records staged past the count. Each
  // kind of key gets a loop of its own, with nothing else to decide per record.
  uint32_t covered = 0;
  auto list_records = [&](const auto& add) {
    t.set_read_ahead(true);
    struct ReadAheadOff {
      Table& t;
      ~ReadAheadOff() { t.set_read_ahead(false); }
    } off{t};
    uint32_t listed = 0;
    for (uint32_t r = 1; r <= count; ++r) {
      if (!read_record(r)) break;  // the file was cut short: index what is there
      add(r);
      listed = r;
      if (progress) progress(r, count);
    }
    // Records staged past the count, read in blocks of about a megabyte.
    const uint32_t len = t.header().record_len;
    const uint32_t block = std::max<uint32_t>(1, (1u << 20) / len);
    std::string records;
    for (uint32_t done = 0; done < staged && listed == count; done += block) {
      const uint32_t n = std::min(block, staged - done);
      t.read_staged(count + done + 1, n, records);
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t r = count + done + 1 + i;
        t.show_staged(r, std::string_view(records).substr(static_cast<size_t>(i) * len, len));
        add(r);
      }
    }
    covered = listed == count ? count + staged : listed;
  };
  if (then_call.field >= 0) {
    list_records([&](uint32_t r) { entries.add(field_then_call_key(), r); });
  } else if (stored_key) {
    list_records([&](uint32_t r) {
      const RawField raw = t.raw(field);
      entries.add(std::string_view(raw.bytes, static_cast<size_t>(raw.len)), r);
    });
  } else if (value_key) {
    list_records([&](uint32_t r) {
      try {
        entries.add(encode_key(t.get(field), ix->spec), r);
      } catch (RuntimeError& e) {
        e.in(Place::IndexKey);
        throw;
      }
    });
  } else {
    list_records([&](uint32_t r) { entries.add(key_of_current(*ix), r); });
  }
  if (count == 0 && progress) progress(0, 0);

  NtxBuildSpec spec;
  spec.key = ix->spec;
  spec.unique = unique;
  spec.key_text = ix->key_text;
  spec.records = covered;
  NtxOptions o;
  o.shared = t.shared();
  o.clock = &ws_.clock();
  ix->file = NtxFile::build(ws_.io(), path, spec, entries, o);
  ix->cursor = std::make_unique<NtxCursor>(*ix->file);
  return ix;
}

void Area::set_index(const std::vector<std::string>& paths) {
  table();
  indexes_.clear();
  order_ = 0;
  cursor_synced_ = false;
  try {
    for (const std::string& p : paths) indexes_.push_back(open_index(p));
  } catch (...) {
    indexes_.clear();  // all of the list or none of it
    go_top();
    throw;
  }
  order_ = indexes_.empty() ? 0 : 1;
  go_top();
}

void Area::set_order(int order) {
  table();
  if (order < 0 || order > static_cast<int>(indexes_.size()))
    throw RuntimeError(ErrorKind::ExpressionError, "SET ORDER TO _1", {Value::num(order)});
  order_ = order;
  cursor_synced_ = false;
}

std::string Area::index_key(int n) const {
  if (!table_) return "";
  if (n == 0) n = order_;
  if (n < 1 || n > static_cast<int>(indexes_.size())) return "";
  return indexes_[static_cast<size_t>(n - 1)]->key_text;
}

NtxFile* Area::index_file(int n) const {
  if (n < 1 || n > static_cast<int>(indexes_.size())) return nullptr;
  return indexes_[static_cast<size_t>(n - 1)]->file.get();
}

namespace {

// Another station's append holds the file lock only for a moment: try for a while.
bool lock_file_waiting(Table& t, Clock& clock) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (t.lock_file()) return true;
    clock.sleep_ms(100);
  }
  return false;
}

}  // namespace

void Area::index_on(std::string_view key, const std::string& path, bool unique, const IndexProgress& progress) {
  table();
  Expression compiled = compile_in(key, Place::IndexKey);
  const std::string file = with_extension(ws_.io(), path, ".NTX");
  // The new index is the only one open afterwards; closing the others first also
  // lets a rebuild of one of them take its file.
  indexes_.clear();
  order_ = 0;
  cursor_synced_ = false;
  // On a shared table other stations may append while the keys are read: the build
  // holds the file lock, so the index it writes lists every record there is.
  Table& t = table();
  const bool lock_here = t.shared() && !t.locks().holds_file();
  if (lock_here && !lock_file_waiting(t, ws_.clock())) throw RuntimeError(ErrorKind::LockRequired, "INDEX ON");
  struct Release {
    Table& t;
    bool on;
    ~Release() {
      if (on) t.unlock_file();
    }
  } release{t, lock_here};
  indexes_.push_back(build_index(std::move(compiled), file, unique, 0, progress));
  order_ = 1;
  go_top();
}

void Area::rebuild_indexes(const IndexProgress& progress, uint32_t staged) {
  cursor_synced_ = false;
  size_t done = 0;
  try {
    for (; done < indexes_.size(); ++done) {
      std::unique_ptr<OpenIndex>& slot = indexes_[done];
      Expression key = slot->key;
      const bool unique = slot->file->unique();
      const std::string path = slot->file->path();
      slot.reset();  // our own handle would hold the file against the rebuild
      slot = build_index(std::move(key), path, unique, staged, progress);
    }
  } catch (...) {
    // Only the indexes rebuilt so far are known to match the table (after a PACK the
    // others point at records that moved): the rest are closed.
    indexes_.resize(done);
    order_ = std::min(order_, static_cast<int>(indexes_.size()));
    throw;
  }
}

void Area::renumber_records(const std::function<void()>& change) {
  table().require_exclusive();
  // An index that a failure or a crash kept from being rebuilt would list records
  // where they no longer are, and still open as sound. Each is emptied first: until
  // the rebuild it opens as damaged instead.
  try {
    for (auto& ix : indexes_) ix->file->empty();
    change();
  } catch (...) {
    // Whether or not the table changed, a rebuild makes the indexes match it again;
    // one that cannot be rebuilt is closed.
    try {
      rebuild_indexes({});
      go_top();
    } catch (...) {}
    throw;
  }
  rebuild_indexes({});
  go_top();
}

void Area::reindex(const IndexProgress& progress) {
  if (table().shared()) throw RuntimeError(ErrorKind::ExclusiveRequired, "REINDEX");
  rebuild_indexes(progress);
  go_top();
}

std::vector<std::string> Area::keys_of_current() {
  std::vector<std::string> keys;
  keys.reserve(indexes_.size());
  for (auto& ix : indexes_) keys.push_back(key_of_current(*ix));
  return keys;
}

void Area::update_keys(const std::vector<std::string>& before, size_t* moved) {
  const uint32_t r = table_->recno();
  for (size_t i = 0; i < indexes_.size() && i < before.size(); ++i) {
    if (moved) *moved = i;
    OpenIndex& ix = *indexes_[i];
    std::string after = key_of_current(ix);
    if (after == before[i]) continue;
    // One journaled change moves the entry, so the record is listed under one key or
    // the other at every moment, even when the program stops in between.
    ix.file->replace(before[i], after, r);
  }
  cursor_synced_ = false;
}

}  // namespace kova::table
