// Moving the record pointer of a work area: GO TOP / BOTTOM, GOTO, SKIP and SEEK in
// the controlling index or record order, hiding filtered and (SET DELETED) deleted
// records; SET FILTER and LOCATE / CONTINUE.
#include "services/table/internal/area_internal.h"
#include "services/table/workspace.h"

namespace kova::table {

Expression compile_in(std::string_view text, Place place) {
  try {
    return Expression::compile(text);
  } catch (const SyntaxError& e) {
    RuntimeError r(ErrorKind::ExpressionError, e.text(), {Value::chr(std::string(text))});
    r.in(place);
    throw r;
  }
}

bool condition_holds(Workspace& ws, int n, const Expression& cond, Place place) {
  ExprContext& ctx = ws.expr_context();
  Workspace::AreaScope in_area(ws, n);
  PlaceScope at(ctx, place);
  Value v = cond.eval(ctx);
  return v.is_logic() && v.truth();
}

Area::OpenIndex* Area::controlling() const {
  if (order_ < 1 || order_ > static_cast<int>(indexes_.size())) return nullptr;
  return indexes_[static_cast<size_t>(order_ - 1)].get();
}

bool Area::read_record(uint32_t recno) {
  table_->go(recno);
  return !table_->at_phantom();
}

bool Area::visible() {
  if (ws_.deleted_hidden() && table_->deleted()) return false;
  if (!filter_) return true;
  // The condition may name fields of related areas: they follow this record first.
  position_children();
  return condition_holds(ws_, number_, *filter_, Place::Filter);
}

void Area::settle_phantom() {
  table_->go(0);
  eof_ = true;
  if (table_->record_count() == 0) bof_ = true;  // an empty table is at both ends
  cursor_synced_ = false;
}

void Area::sync_cursor() {
  OpenIndex* ix = controlling();
  if (!ix || cursor_synced_ || table_->at_phantom()) return;
  ix->cursor->go_to(key_of_current(*ix), table_->recno());
  cursor_synced_ = true;
}

bool Area::first_visible(bool from_end) {
  if (OpenIndex* ix = controlling()) {
    for (bool ok = from_end ? ix->cursor->last() : ix->cursor->first(); ok;
         ok = from_end ? ix->cursor->prev() : ix->cursor->next()) {
      if (read_record(ix->cursor->recno()) && visible()) {
        cursor_synced_ = true;
        return true;
      }
    }
    cursor_synced_ = false;
    return false;
  }
  const uint32_t count = table_->record_count();
  for (uint32_t i = 0; i < count; ++i) {
    if (read_record(from_end ? count - i : i + 1) && visible()) return true;
  }
  return false;
}

bool Area::step_visible(bool forward) {
  if (OpenIndex* ix = controlling()) {
    bool ok;
    if (table_->at_phantom()) {
      if (forward) return false;
      ok = ix->cursor->last();
    } else {
      sync_cursor();
      // A record missing from the index (a unique key taken) leaves the cursor on the
      // entry after it, which is then the next candidate.
      bool on_it = ix->cursor->valid() && ix->cursor->recno() == table_->recno();
      ok = forward ? (on_it ? ix->cursor->next() : ix->cursor->valid()) : ix->cursor->prev();
    }
    for (; ok; ok = forward ? ix->cursor->next() : ix->cursor->prev()) {
      if (read_record(ix->cursor->recno()) && visible()) {
        cursor_synced_ = true;
        return true;
      }
    }
    cursor_synced_ = false;
    return false;
  }
  uint32_t r = table_->recno();
  if (forward) {
    while (read_record(++r))
      if (visible()) return true;
    return false;
  }
  while (r > 1)
    if (read_record(--r) && visible()) return true;
  return false;
}

void Area::after_move() { position_children(); }

void Area::go_top() {
  table();
  found_ = eof_ = bof_ = false;
  if (!first_visible(false)) {
    settle_phantom();
    bof_ = true;
  }
  after_move();
}

void Area::go_bottom() {
  table();
  found_ = eof_ = bof_ = false;
  if (!first_visible(true)) {
    settle_phantom();
    bof_ = true;
  }
  after_move();
}

void Area::go_to(uint32_t recno) {
  table();
  found_ = bof_ = eof_ = false;
  if (!read_record(recno)) settle_phantom();
  cursor_synced_ = false;
  after_move();
}

int64_t Area::skip(int64_t n) {
  table();
  found_ = false;
  if (n == 0) {
    table_->reread();
    after_move();
    return 0;
  }
  const bool forward = n > 0;
  eof_ = bof_ = false;
  // The magnitude without negating (the most negative count has no positive twin).
  const uint64_t steps = forward ? static_cast<uint64_t>(n) : static_cast<uint64_t>(-(n + 1)) + 1;
  uint64_t moved = 0;
  for (; moved < steps; ++moved) {
    if (step_visible(forward)) continue;
    if (forward) {
      settle_phantom();
    } else {
      // Before the first record: stay on the first one, with BOF set.
      if (!first_visible(false)) settle_phantom();
      bof_ = true;
    }
    break;
  }
  after_move();
  return forward ? static_cast<int64_t>(moved) : -static_cast<int64_t>(moved);
}

bool Area::key_matches(const std::string& key, const std::string& sought) const {
  const OpenIndex* ix = controlling();
  if (ix && ix->spec.type == NtxKeyType::Char)
    return key.compare(0, sought.size(), sought) == 0 && key.size() >= sought.size();
  return key == sought;
}

bool Area::seek(const Value& v) {
  table();
  OpenIndex* ix = controlling();
  if (!ix) throw RuntimeError(ErrorKind::DatabaseRequired, "SEEK _1 without a controlling index", {v});
  found_ = eof_ = bof_ = false;
  std::string sought;
  bool possible = true;
  if (ix->spec.type == NtxKeyType::Char && ws_.exact()) {
    // Exact comparison: the whole key, trailing blanks aside.
    if (!v.is_char()) throw RuntimeError(ErrorKind::TypeMismatch, "SEEK _1", {v});
    std::string_view t = v.text();
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    possible = t.size() <= static_cast<size_t>(ix->spec.length);
    sought = std::string(t);
    sought.resize(static_cast<size_t>(ix->spec.length), ' ');
  } else {
    sought = encode_seek(v, ix->spec);
  }
  bool match = possible && ix->cursor->seek(sought);
  while (match) {
    // The record must have the key it is listed under: one whose key changed without
    // the index (another program, a writer stopped midway) is passed over.
    if (read_record(ix->cursor->recno()) && key_matches(key_of_current(*ix), sought) && visible()) {
      found_ = true;
      cursor_synced_ = true;
      after_move();
      return true;
    }
    match = ix->cursor->next() && key_matches(ix->cursor->key(), sought);
  }
  settle_phantom();
  after_move();
  return false;
}

void Area::set_filter(std::string_view condition) {
  table();
  std::string_view t = condition;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty()) {
    filter_.reset();
    filter_text_.clear();
    return;
  }
  filter_ = compile_in(t, Place::Filter);
  filter_text_ = std::string(t);
}

void Area::set_filter(Expression condition) {
  table();
  filter_text_ = condition.text();
  filter_ = std::move(condition);
}

bool Area::locate(std::string_view for_cond, std::string_view while_cond) {
  table();
  locate_for_ = compile_in(for_cond, Place::Locate);
  if (while_cond.empty()) {
    locate_while_.reset();
    go_top();
  } else {
    // A WHILE condition searches the rest of the table from the current record.
    locate_while_ = compile_in(while_cond, Place::Locate);
  }
  return continue_from_here();
}

bool Area::continue_locate() {
  table();
  if (!locate_for_) {
    found_ = false;
    return false;
  }
  skip(1);
  return continue_from_here();
}

bool Area::continue_from_here() {
  while (!eof_) {
    if (locate_while_ && !condition_holds(ws_, number_, *locate_while_, Place::Locate)) break;
    if (condition_holds(ws_, number_, *locate_for_, Place::Locate)) {
      found_ = true;
      return true;
    }
    skip(1);
  }
  found_ = false;
  return false;
}

}  // namespace kova::table
