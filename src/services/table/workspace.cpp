// The work areas of a station, their selection by number or alias, and the field
// lookup that compiled expressions go through.
#include "services/table/workspace.h"

#include <cctype>
#include <charconv>

#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::table {
// Holds one Area object for each number from 1 to 255 from construction on, whether or not a table
// is open in it, and routes each request to the current, a numbered or a named one. Names go
// through area_of(), where 0 means that no area was found. Expressions reach the fields in two
// steps: find_field() turns a name into a FieldRef, then field_value() or raw_field() reads it
// from the record the area stands on. Filters and the like need a context, which use_expressions()
// must set first.
Workspace::Workspace(io::FileIO& io, Clock& clock) : io_(io), clock_(clock) {
  for (int n = 1; n <= kWorkAreas; ++n) areas_[static_cast<size_t>(n)] = std::make_unique<Area>(*this, n);
}

Workspace::~Workspace() {
  // Areas close one by one: a relation never outlives the area it points into.
  for (int n = 1; n <= kWorkAreas; ++n) areas_[static_cast<size_t>(n)].reset();
}

void Workspace::use_expressions(Vars& vars, Functions& funcs, ErrorSystem& errors) {
  own_ctx_ = std::make_unique<ExprContext>(vars, funcs, errors, this, &clock_);
  ctx_ = own_ctx_.get();
  // SET EXACT may have been given before there was a context, so the setting kept here is carried
  // over.
  ctx_->exact = exact_;
}

void Workspace::use_expressions(ExprContext& shared) {
  shared.fields = this;
  ctx_ = &shared;
  // Dropped last, when ctx_ already points to the shared context and nothing here refers to the
  // old one.
  own_ctx_.reset();
}

ExprContext& Workspace::expr_context() {
  if (!ctx_) throw RuntimeError(ErrorKind::ExpressionError, "no expression services for the tables");
  return *ctx_;
}

void Workspace::set_exact(bool on) {
  // Kept here as well, for a context that use_expressions() builds later; exact() asks the context
  // once there is one.
  exact_ = on;
  if (ctx_) ctx_->exact = on;
}

void Workspace::select(int n) {
  if (n == 0) {
    for (int i = 1; i <= kWorkAreas; ++i) {
      if (!areas_[static_cast<size_t>(i)]->used()) {
        current_ = i;
        return;
      }
    }
    current_ = kWorkAreas;
    return;
  }
  // current() indexes areas_ without a check of its own, so a number outside 1 to 255 must be
  // refused before it is stored. The selection stays as it was when this throws.
  if (n < 1 || n > kWorkAreas) throw RuntimeError(ErrorKind::ExpressionError, "SELECT _1", {Value::num(n)});
  current_ = n;
}

void Workspace::select(std::string_view alias) {
  std::string_view t = text::trim(alias);
  // Tested before the lookup, because area_of() answers 0 for "0" just as for an unknown alias,
  // and here "0" asks for a free area.
  if (t == "0") return select(0);
  int n = area_of(t);
  if (n == 0)
    throw RuntimeError(ErrorKind::UndefinedIdentifier, "SELECT _1", {Value::chr(std::string(t))})
        .with_subject(std::string(t));
  select(n);
}

Area& Workspace::area(int n) {
  if (n < 1 || n > kWorkAreas) throw RuntimeError(ErrorKind::ExpressionError, "work area _1", {Value::num(n)});
  return *areas_[static_cast<size_t>(n)];
}

const Area& Workspace::area(int n) const {
  if (n < 1 || n > kWorkAreas) throw RuntimeError(ErrorKind::ExpressionError, "work area _1", {Value::num(n)});
  return *areas_[static_cast<size_t>(n)];
}

// Unlike area(), this and used() answer a number out of range quietly instead of throwing.
std::string Workspace::alias(int n) const {
  if (n == 0) n = current_;
  if (n < 1 || n > kWorkAreas) return "";
  return areas_[static_cast<size_t>(n)]->alias();
}

bool Workspace::used(int n) const {
  if (n == 0) n = current_;
  return n >= 1 && n <= kWorkAreas && areas_[static_cast<size_t>(n)]->used();
}

bool Workspace::use(const std::string& path, const UseOptions& opts) {
  // Cleared before the attempt, so an open that throws leaves no NETERR from an earlier one; only
  // InUse sets it again.
  neterr_ = false;
  OpenStatus st = current().use(path, opts);
  neterr_ = st == OpenStatus::InUse;
  return st == OpenStatus::Ok;
}

void Workspace::close_current() { current().close(); }

void Workspace::close_all() {
  for (int n = 1; n <= kWorkAreas; ++n) areas_[static_cast<size_t>(n)]->close();
  current_ = 1;
}

void Workspace::commit_all() {
  for (int n = 1; n <= kWorkAreas; ++n)
    if (areas_[static_cast<size_t>(n)]->used()) areas_[static_cast<size_t>(n)]->commit();
}

// For "B->LOG" the arrow is at 1, so the alias is "B" and the field "LOG". The replace goes
// straight to that area and the selection does not move.
void Workspace::replace(std::string_view field, const Value& v) {
  size_t arrow = field.find("->");
  if (arrow == std::string_view::npos) return current().replace(field, v);
  std::string_view alias = text::trim(field.substr(0, arrow));
  int n = area_of(alias);
  if (n == 0)
    throw RuntimeError(ErrorKind::UndefinedIdentifier, "REPLACE _1", {Value::chr(std::string(field))})
        .with_subject(std::string(alias));
  area(n).replace(field.substr(arrow + 2), v);
}

void Workspace::unlock_all() {
  for (int n = 1; n <= kWorkAreas; ++n)
    if (areas_[static_cast<size_t>(n)]->used()) areas_[static_cast<size_t>(n)]->unlock();
}

void Workspace::layout_changed(int n) {
  // One counter serves all areas, so a change always gives an area a number not handed out before
  // by this workspace. Whoever keeps a FieldRef can compare generations to learn that it is out of
  // date.
  if (n >= 1 && n <= kWorkAreas) generations_[static_cast<size_t>(n)] = next_generation_++;
}

// Tries a number, then the open aliases, then the single letters, so an open alias "B" in area 5
// wins over the letter's area 2. An area found by number or letter need not have a table open.
int Workspace::area_of(std::string_view alias) const {
  std::string_view t = text::trim(alias);
  if (t.empty()) return 0;
  if (std::isdigit(static_cast<unsigned char>(t.front()))) {
    int n = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text must be a number in range: "12" gives 12, while "12A" and "256" give 0. Text
    // that starts with a digit is never looked up as an alias.
    if (ec != std::errc() || end != t.data() + t.size() || n < 1 || n > kWorkAreas) return 0;
    return n;
  }
  for (int n = 1; n <= kWorkAreas; ++n) {
    const Area& a = *areas_[static_cast<size_t>(n)];
    // When two areas carry the same alias, the lower number is found.
    if (a.used() && text::iequal(a.alias(), t)) return n;
  }
  // The letters A to J name areas 1 to 10 when no alias of that name is open.
  if (t.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t.front())));
    if (c >= 'A' && c <= 'J') return c - 'A' + 1;
  }
  return 0;
}

FieldRef Workspace::find_field(int n, std::string_view name) const {
  if (n < 1 || n > kWorkAreas) return {};
  const Area& a = *areas_[static_cast<size_t>(n)];
  if (!a.used()) return {};
  return FieldRef{n, a.table().field_index(text::trim(name))};
}

uint64_t Workspace::layout_generation(int n) const {
  if (n < 1 || n > kWorkAreas) return 0;
  return generations_[static_cast<size_t>(n)];
}

Value Workspace::field_value(FieldRef f) const {
  const Area& a = area(f.area);
  // The area may have been closed since the reference was found. raw_field() answers the same case
  // with an empty RawField instead of an error.
  if (!a.used()) throw RuntimeError(ErrorKind::DatabaseRequired);
  return a.table().get(f.field);
}

const char* Workspace::record_bytes(int n) const {
  if (n < 1 || n > kWorkAreas) return nullptr;
  const Area& a = *areas_[static_cast<size_t>(n)];
  return a.used() ? a.table().record_bytes() : nullptr;
}

RawField Workspace::raw_field(FieldRef f) const {
  const Area& a = area(f.area);
  if (!a.used() || f.field < 0 || f.field >= a.table().field_count()) return {};
  return a.table().raw(f.field);
}

}  // namespace kova::table
