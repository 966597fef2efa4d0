// The check of an index file against a rebuild from its table: the tree first, then
// the key every record should be listed under against the entries the file holds.
#include "services/table/index_check.h"

#include <algorithm>
#include <unordered_map>

#include "services/expr/expression.h"
#include "services/table/internal/area_internal.h"
#include "services/table/ntx.h"
#include "services/table/workspace.h"
#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::table {
namespace {

std::string file_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string explain(const RuntimeError& e) {
  std::string text = e.what();
  if (e.os_error() != 0) text += ": " + io::Status{e.os_error()}.message();
  return text;
}

// The key bytes of the current record, as the work area computes them when it
// builds or updates the index.
std::string key_of_record(ExprContext& ctx, const Expression& key, const NtxKeySpec& spec) {
  PlaceScope at(ctx, Place::IndexKey);
  if (spec.type == NtxKeyType::Char) {
    std::string out;
    const Type t = key.eval_to_key(ctx, out);
    if (t != Type::Char && t != Type::Memo)
      throw RuntimeError(ErrorKind::TypeMismatch, "INDEX ON _1", {Value::chr(key.text())}).in(Place::IndexKey);
    out.resize(static_cast<size_t>(spec.length), ' ');
    return out;
  }
  return encode_key(key.eval(ctx), spec);
}

// What the file lists for one record.
struct Listing {
  uint32_t under_own_key = 0;  // entries under the key the record has now
  bool under_other_key = false;
};

class Comparison {
 public:
  Comparison(std::string label, size_t max_faults) : label_(std::move(label)), max_(max_faults) {}

  void fault(const std::string& text) {
    if (faults_.size() < max_)
      faults_.push_back(label_ + ": " + text);
    else
      ++unlisted_;
  }
  std::vector<std::string> finish() {
    if (unlisted_ > 0) faults_.push_back(label_ + ": " + std::to_string(unlisted_) + " more faults");
    return std::move(faults_);
  }

 private:
  std::string label_;
  size_t max_;
  size_t unlisted_ = 0;
  std::vector<std::string> faults_;
};

// Restores the area's record pointer when the check is done, however it ends.
struct PointerRestore {
  Area& area;
  uint32_t recno;
  ~PointerRestore() {
    try {
      area.table().set_read_ahead(false);
      area.go_to(recno);
    } catch (const RuntimeError&) {
      // The pointer stays where the check left it; the check's own faults say more.
    }
  }
};

// The index opened read-only with a sound tree, or null with the fault reported.
std::unique_ptr<NtxFile> open_sound_index(Workspace& ws, const Table& table, const std::string& path,
                                          Comparison& report) {
  NtxOptions o;
  o.shared = table.shared();
  o.read_only = true;
  o.clock = &ws.clock();
  std::unique_ptr<NtxFile> index;
  try {
    index = NtxFile::open(ws.io(), path, o);
  } catch (const RuntimeError& e) {
    report.fault(explain(e));
    return nullptr;
  }
  const std::string shape = index->check();
  if (!shape.empty()) {
    report.fault(shape);
    return nullptr;
  }
  return index;
}

bool compile_key(const std::string& key_text, Expression& key, Comparison& report) {
  try {
    key = Expression::compile(key_text);
    return true;
  } catch (const SyntaxError& e) {
    report.fault("the key expression " + key_text + " does not compile: " + e.text());
  } catch (const RuntimeError& e) {
    report.fault("the key expression " + key_text + " does not compile: " + explain(e));
  }
  return false;
}

// The key each record has now, keys[r] for record r; false with the fault reported
// when a record's key cannot be evaluated.
bool keys_of_records(Workspace& ws, int area_no, const Expression& key, const std::string& key_text,
                     const NtxKeySpec& spec, std::vector<std::string>& keys, Comparison& report) {
  Table& table = ws.area(area_no).table();
  const uint32_t count = table.record_count();
  keys.assign(static_cast<size_t>(count) + 1, std::string());
  ExprContext& ctx = ws.expr_context();
  Workspace::AreaScope in_area(ws, area_no);
  table.set_read_ahead(true);
  for (uint32_t r = 1; r <= count; ++r) {
    table.go(r);
    try {
      keys[r] = key_of_record(ctx, key, spec);
    } catch (const RuntimeError& e) {
      report.fault("record " + std::to_string(r) + ": the key " + key_text + " cannot be evaluated: " + explain(e));
      return false;
    }
  }
  table.set_read_ahead(false);
  return true;
}

// What the file lists, entry by entry in key order; entries for records past the
// table are counted as strangers.
bool list_entries(NtxFile& index, const std::vector<std::string>& keys, std::vector<Listing>& listed,
                  uint64_t& strangers, Comparison& report) {
  const size_t count = keys.size() - 1;
  NtxCursor cursor(index);
  try {
    for (bool more = cursor.first(); more; more = cursor.next()) {
      const uint32_t r = cursor.recno();
      if (r == 0 || r > count)
        ++strangers;
      else if (cursor.key() == keys[r])
        ++listed[r].under_own_key;
      else
        listed[r].under_other_key = true;
    }
  } catch (const RuntimeError& e) {
    report.fault(explain(e));
    return false;
  }
  return true;
}

// Each record listed once under its own key; a unique index lists only the first
// record of each key.
void compare_listing(const std::vector<std::string>& keys, const std::vector<Listing>& listed, bool unique,
                     Comparison& report) {
  const uint32_t count = static_cast<uint32_t>(keys.size() - 1);
  std::vector<uint32_t> first_with_key(keys.size(), 0);
  {
    std::unordered_map<std::string_view, uint32_t> first;
    first.reserve(count);
    for (uint32_t r = 1; r <= count; ++r) first_with_key[r] = first.try_emplace(keys[r], r).first->second;
  }
  for (uint32_t r = 1; r <= count; ++r) {
    const Listing& l = listed[r];
    const std::string rec = "record " + std::to_string(r);
    if (unique && first_with_key[r] != r) {
      if (l.under_own_key > 0)
        report.fault(rec + " listed, but record " + std::to_string(first_with_key[r]) +
                     " comes first with its key in a unique index");
      if (l.under_other_key) report.fault(rec + " listed under the wrong key");
      continue;
    }
    if (l.under_own_key == 0)
      report.fault(rec + (l.under_other_key ? " listed under the wrong key" : " missing"));
    else if (l.under_own_key > 1)
      report.fault(rec + " listed " + std::to_string(l.under_own_key) + " times");
    else if (l.under_other_key)
      report.fault(rec + " also listed under a wrong key");
  }
}

}  // namespace

std::vector<std::string> check_index(Workspace& ws, int area_no, const std::string& index_path, size_t max_faults) {
  Area& area = ws.area(area_no);
  Table& table = area.table();
  const std::string path = with_extension(ws.io(), index_path, ".NTX");
  Comparison report(file_name(path), max_faults);

  std::unique_ptr<NtxFile> index = open_sound_index(ws, table, path, report);
  if (!index) return report.finish();
  const std::string key_text = index->key_text();
  Expression key;
  if (!compile_key(key_text, key, report)) return report.finish();
  PointerRestore restore{area, area.recno()};
  std::vector<std::string> keys;
  if (!keys_of_records(ws, area_no, key, key_text, index->key_spec(), keys, report)) return report.finish();
  std::vector<Listing> listed(keys.size());
  uint64_t strangers = 0;
  if (!list_entries(*index, keys, listed, strangers, report)) return report.finish();
  compare_listing(keys, listed, index->unique(), report);
  if (strangers == 1)
    report.fault("1 entry for a record that does not exist");
  else if (strangers > 1)
    report.fault(std::to_string(strangers) + " entries for records that do not exist");
  return report.finish();
}

std::vector<std::string> indexes_beside(Workspace& ws, int area_no) {
  Area& area = ws.area(area_no);
  Table& table = area.table();
  std::string real;
  if (!ws.io().real_path(table.path(), real).ok()) real = table.path();
  const size_t slash = real.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : real.substr(0, slash == 0 ? 1 : slash);
  const std::string stem = default_alias(real);
  std::vector<io::DirEntry> entries;
  std::vector<std::string> found;
  if (!ws.io().list(dir, entries).ok()) return found;
  PointerRestore restore{area, area.recno()};
  for (const io::DirEntry& e : entries) {
    if (e.info.is_dir || default_alias(e.name) + ".NTX" != text::upper(e.name)) continue;
    const std::string path = dir + "/" + e.name;
    if (default_alias(e.name) == stem) {
      found.push_back(path);
      continue;
    }
    try {
      NtxOptions o;
      o.shared = true;
      o.read_only = true;
      o.clock = &ws.clock();
      auto index = NtxFile::open(ws.io(), path, o);
      const Expression key = Expression::compile(index->key_text());
      Workspace::AreaScope in_area(ws, area_no);
      key_of_record(ws.expr_context(), key, index->key_spec());
      found.push_back(path);
    } catch (const RuntimeError&) {
      // Unreadable, or a key this table cannot evaluate: another table's index.
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace kova::table
