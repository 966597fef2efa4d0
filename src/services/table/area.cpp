// Opening and closing a work area, its record changes (REPLACE, APPEND BLANK, DELETE,
// RECALL, PACK, ZAP), locks and structure queries.
#include "services/table/area.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "services/table/internal/area_internal.h"
#include "services/table/workspace.h"
#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::table {
namespace {

size_t name_start(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string with_extension(io::FileIO& io, const std::string& path, const char* ext) {
  if (path.find('.', name_start(path)) != std::string::npos) return path;
  std::string plain = path + ext;
  std::string lower = path;
  for (const char* p = ext; *p; ++p) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  io::FileInfo info;
  if (!io.stat(plain, info).ok() && io.stat(lower, info).ok()) return lower;
  return plain;
}

std::string default_alias(const std::string& path) {
  std::string name = path.substr(name_start(path));
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return text::upper(name);
}

Area::Area(Workspace& ws, int number) : ws_(ws), number_(number) {}
Area::~Area() = default;

Table& Area::table() const {
  if (!table_) throw RuntimeError(ErrorKind::DatabaseRequired);
  return *table_;
}

OpenStatus Area::use(const std::string& path, const UseOptions& opts) {
  close();
  const std::string file = with_extension(ws_.io(), path, ".DBF");
  const std::string alias = opts.alias.empty() ? default_alias(file) : text::upper_alltrim(opts.alias);
  for (int n = 1; n <= kWorkAreas; ++n) {
    if (n != number_ && ws_.area(n).used() && ws_.area(n).alias() == alias)
      throw RuntimeError(ErrorKind::OpenError, "alias already in use").with_subject(alias);
  }
  OpenOptions o;
  o.mode = (opts.exclusive || ws_.exclusive()) ? OpenMode::Exclusive : OpenMode::Shared;
  o.read_only = opts.read_only;
  std::unique_ptr<Table> t;
  if (Table::open(ws_.io(), ws_.clock(), file, o, t) != OpenStatus::Ok) return OpenStatus::InUse;
  table_ = std::move(t);
  alias_ = alias;
  ws_.layout_changed(number_);
  try {
    set_index(opts.indexes);
  } catch (...) {
    close();
    throw;
  }
  return OpenStatus::Ok;
}

void Area::close() {
  if (!table_) return;
  relations_.clear();
  filter_.reset();
  filter_text_.clear();
  locate_for_.reset();
  locate_while_.reset();
  indexes_.clear();
  order_ = 0;
  table_.reset();
  alias_.clear();
  eof_ = bof_ = true;
  found_ = false;
  cursor_synced_ = false;
  ws_.layout_changed(number_);
  // A table opened here later is no child of the old parents.
  for (int n = 1; n <= kWorkAreas; ++n)
    if (n != number_) ws_.area(n).drop_relations_into(number_);
}

uint32_t Area::recno() const { return table_ ? table_->recno() : 0; }

uint32_t Area::lastrec() const { return table_ ? table_->record_count() : 0; }

void Area::replace(std::string_view field, const Value& v) {
  replace(std::vector<std::pair<std::string, Value>>{{std::string(field), v}});
}

void Area::replace(const std::vector<std::pair<std::string, Value>>& assignments) {
  Table& t = table();
  std::vector<Table::FieldValue> values;
  values.reserve(assignments.size());
  int next = 0;  // statements mostly name the fields in their order
  for (const auto& [name, value] : assignments) {
    int f = t.field_index(text::trim(name), next);
    next = f + 1;
    if (f < 0)
      throw RuntimeError(ErrorKind::UndefinedIdentifier, "REPLACE _1", {Value::chr(name)})
          .with_subject(text::upper(name));
    values.push_back({f, &value});
  }
  if (t.at_phantom() || indexes_.empty()) {
    t.put_many(values);
    return;
  }
  std::vector<std::string> before = keys_of_current();
  // The fields to put back should a key not move. A memo is in no key, and reading
  // its text on every REPLACE would cost a read of the memo file: it keeps its new text.
  std::vector<std::pair<int, Value>> old_values;
  old_values.reserve(values.size());
  for (const Table::FieldValue& fv : values)
    if (t.fields()[static_cast<size_t>(fv.field)].type != 'M') old_values.emplace_back(fv.field, t.get(fv.field));
  try {
    t.put_many(values);
  } catch (...) {
    // A later field refused (overflow, lock): the ones stored already count.
    update_keys(before);
    throw;
  }
  size_t moved = 0;
  try {
    update_keys(before, &moved);
  } catch (const RuntimeError&) {
    // A key could not move (no room for the index to grow, say): the record goes
    // back as it was, so that every index lists it where it is.
    try {
      std::vector<std::string> now = keys_of_current();
      std::vector<Table::FieldValue> back;
      for (const auto& [field, value] : old_values) back.push_back({field, &value});
      t.put_many(back);
      for (size_t i = 0; i < moved; ++i)
        if (now[i] != before[i]) indexes_[i]->file->replace(now[i], before[i], t.recno());
    } catch (const RuntimeError&) {
      // The disk refuses that too: the check names the record and REINDEX mends it.
    }
    cursor_synced_ = false;
    throw;
  }
}

bool Area::append_blank() {
  Table& t = table();
  // The blank keys go in before the header counts the record: a program stopped in
  // between leaves at most an entry for a record nobody counts, which the next append
  // of that number removes, never a counted record missing from an index.
  std::function<void()> list_keys;
  if (!indexes_.empty())
    list_keys = [&] {
      for (auto& ix : indexes_) ix->file->insert_appended(key_of_current(*ix), t.recno());
    };
  bool ok = t.append_blank(list_keys);
  ws_.set_neterr(!ok);
  if (!ok) return false;
  eof_ = bof_ = found_ = false;
  cursor_synced_ = false;
  after_move();
  return true;
}

void Area::delete_record() { table().set_deleted(true); }

void Area::recall() { table().set_deleted(false); }

void Area::pack() {
  renumber_records([this] { table().pack(); });
}

void Area::zap() {
  renumber_records([this] { table().zap(); });
}

void Area::commit() {
  table().commit();
  for (auto& ix : indexes_) ix->file->sync();
}

bool Area::lock() { return table().lock_record(); }

bool Area::flock() { return table().lock_file(); }

void Area::unlock() {
  if (table_) table_->unlock();
}

std::string Area::field_name(int n) const {
  if (!table_ || n < 1 || n > table_->field_count()) return "";
  return table_->fields()[static_cast<size_t>(n - 1)].name;
}

int Area::afields(const FieldArrays& out) const {
  if (!table_) return 0;
  const auto& fields = table_->fields();
  auto fill = [&](Array* a, auto value_of) {
    if (!a) return;
    if (a->size() < fields.size()) a->resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) (*a)[i] = value_of(fields[i]);
  };
  fill(out.names, [](const FieldDesc& f) { return Value::chr(f.name); });
  fill(out.types, [](const FieldDesc& f) { return Value::chr(std::string(1, f.type)); });
  fill(out.lengths, [](const FieldDesc& f) { return Value::num(f.len); });
  fill(out.decimals, [](const FieldDesc& f) { return Value::num(f.dec); });
  return static_cast<int>(fields.size());
}

}  // namespace kova::table
