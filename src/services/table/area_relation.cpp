// SET RELATION: after every move of a parent area each related child follows, by SEEK
// in its controlling index or, without one, by GOTO the record number.
#include <vector>

#include "services/table/internal/area_internal.h"
#include "services/table/workspace.h"

namespace kova::table {

void Area::set_relation(std::string_view key, int child_area) {
  table();
  if (relations_.size() >= kMaxRelations)
    throw RuntimeError(ErrorKind::ExpressionError, "SET RELATION: more than 8 relations").in(Place::Relation);
  ws_.area(child_area);  // range check
  if (child_area == number_)
    throw RuntimeError(ErrorKind::ExpressionError, "SET RELATION into its own area").in(Place::Relation);
  relations_.push_back(Relation{compile_in(key, Place::Relation), child_area});
  position_children();
}

void Area::set_relation(std::string_view key, std::string_view child_alias) {
  int n = ws_.area_of(child_alias);
  if (n == 0)
    throw RuntimeError(ErrorKind::UndefinedIdentifier, "SET RELATION INTO _1", {Value::chr(std::string(child_alias))})
        .with_subject(std::string(child_alias));
  set_relation(key, n);
}

void Area::clear_relations() { relations_.clear(); }

void Area::drop_relations_into(int child) {
  std::erase_if(relations_, [child](const Relation& r) { return r.child == child; });
}

void Area::position_children() {
  if (relations_.empty() || relating_ || !table_) return;
  relating_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{relating_};
  for (const Relation& rel : relations_) {
    Area& child = ws_.area(rel.child);
    if (!child.used()) continue;
    if (table_->at_phantom()) {
      // A parent past its end leaves the child past its end too.
      child.found_ = false;
      child.settle_phantom();
      child.after_move();
      continue;
    }
    Value v;
    {
      ExprContext& ctx = ws_.expr_context();
      Workspace::AreaScope in_area(ws_, number_);
      PlaceScope at(ctx, Place::Relation);
      v = rel.key.eval(ctx);
    }
    try {
      child.position_by(v);
    } catch (RuntimeError& e) {
      e.in(Place::Relation);
      throw;
    }
  }
}

void Area::position_by(const Value& v) {
  if (controlling()) {
    seek(v);
    return;
  }
  if (!v.is_num()) throw RuntimeError(ErrorKind::TypeMismatch, "GOTO _1", {v});
  double n = v.number();
  go_to(n >= 1 && n <= 4294967295.0 ? static_cast<uint32_t>(n) : 0);
}

}  // namespace kova::table
