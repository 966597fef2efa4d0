// The Runtime's form calls: GETs bound to memory variables and fields, READ, MENU TO,
// ACHOICE, DBEDIT and MEMOEDIT waiting under the right names, and READVAR(),
// UPDATED() and READINSERT() for expressions.
#include <memory>

#include "services/expr/expression.h"
#include "services/runtime/browse_area.h"
#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "services/value/text.h"

namespace kova {
namespace {

// "B->NAME" splits into the alias and the name; a plain name has no alias.
std::pair<std::string, std::string> split_alias(std::string_view name) {
  const size_t arrow = name.find("->");
  if (arrow == std::string_view::npos) return {{}, text::upper_alltrim(name)};
  return {text::upper_alltrim(name.substr(0, arrow)), text::upper_alltrim(name.substr(arrow + 2))};
}

}  // namespace

Get Runtime::bind_get(std::string_view name) {
  // Named copies rather than structured bindings: clang 14 cannot capture those.
  const auto split = split_alias(name);
  const auto alias = split.first;
  const auto bare = split.second;
  Get g;
  g.name = bare;
  const bool memvar_only = alias == "M" || alias == "MEMVAR";
  if (!memvar_only) {
    // Fields first, as expressions see names: an unaliased name is a field of the
    // current area when it has one. The area is fixed now, so a READ writes the
    // field of the area it was shown from even when a procedure selects another.
    const int area = alias.empty() ? db.selected() : db.area_of(alias);
    if (area > 0 && db.find_field(area, bare).valid()) {
      table::Workspace& ws = db;
      // Looked up again each time: a procedure may close or reopen the area meanwhile.
      g.get = [&ws, area, bare] {
        const FieldRef ref = ws.find_field(area, bare);
        if (!ref.valid()) throw RuntimeError(ErrorKind::UndefinedIdentifier).with_subject(bare);
        return ws.field_value(ref);
      };
      g.set = [&ws, area, bare](const Value& v) { ws.area(area).replace(bare, v); };
      return g;
    }
    if (!alias.empty()) throw RuntimeError(ErrorKind::UndefinedIdentifier).with_subject(alias + "->" + bare);
  }
  if (!vars.exists(bare)) throw RuntimeError(ErrorKind::UndefinedIdentifier).with_subject(bare);
  Vars& v = vars;
  g.get = [&v, bare] {
    const Value* value = v.find(bare);
    return value ? *value : Value();
  };
  g.set = [&v, bare](const Value& value) { v.set(bare, value); };
  return g;
}

namespace {

Get with_options(Runtime& rt, Get g, int row, int col, const GetOptions& opts) {
  g.row = row;
  g.col = col;
  g.picture = opts.picture;
  g.range = opts.range;
  if (opts.valid_call) {
    g.valid = opts.valid_call;
  } else if (!text::trim(opts.valid).empty()) {
    auto condition = std::make_shared<const Expression>(Expression::compile(opts.valid));
    ExprContext& ctx = rt.expr();
    g.valid = [&ctx, condition] {
      PlaceScope place(ctx, Place::Valid);
      return condition->eval(ctx);
    };
  }
  return g;
}

}  // namespace

void Runtime::at_get(int row, int col, std::string_view name, const GetOptions& opts) {
  gets.add(screen, with_options(*this, bind_get(name), row, col, opts));
}

void Runtime::at_say_get(int row, int col, std::string_view say, std::string_view name, const GetOptions& opts) {
  gets.add_after_say(screen, say, with_options(*this, bind_get(name), row, col, opts));
}

ReadResult Runtime::read() { return kova::read(screen, keys, gets, procs.current()); }

bool Runtime::at_prompt(int row, int col, std::string text, std::string message) {
  return menu.prompt(screen, row, col, std::move(text), std::move(message));
}

int Runtime::menu_to(std::string_view var) {
  const std::string name = text::upper_alltrim(var);
  const Value* current = vars.find(name);
  const int start = current && current->is_num() ? static_cast<int>(current->number()) : 1;
  const int choice = kova::menu_to(screen, keys, menu, menu_settings, start, procs.current(), name);
  vars.set(name, Value::num(choice));
  return choice;
}

int Runtime::achoice(const AchoiceArgs& args) { return kova::achoice(screen, keys, args); }

void Runtime::dbedit(int top, int left, int bottom, int right, const std::vector<std::string>& columns,
                     const DbeditUserFunction& user_function, const DbeditStyle& style) {
  const int area = db.selected();
  if (!db.used(area)) throw RuntimeError(ErrorKind::DatabaseRequired);
  BrowseArea source(db, area);
  kova::dbedit(screen, keys, source, top, left, bottom, right, browse_columns(expr_, db, area, columns), user_function,
               style);
}

MemoeditResult Runtime::memoedit(std::string_view text, int top, int left, int bottom, int right,
                                 MemoeditOptions options) {
  // Ins in the editor and in READ is one switch (READINSERT()), also while a key
  // procedure runs inside the editor.
  if (!options.insert_mode) options.insert_mode = gets.read_insert_switch();
  return kova::memoedit(screen, keys, text, top, left, bottom, right, options);
}

void register_form_functions(Runtime& rt) {
  rt.funcs.add("READVAR", [&rt](ExprContext&, std::span<const Value>) { return Value::chr(rt.gets.readvar()); });
  rt.funcs.add("UPDATED", [&rt](ExprContext&, std::span<const Value>) { return Value::logic(rt.gets.updated()); });
  // READINSERT([flag]): the insert mode before the call; a logical sets it.
  rt.funcs.add("READINSERT", [&rt](ExprContext&, std::span<const Value> args) {
    const bool was = rt.gets.read_insert();
    if (!args.empty() && args[0].is_logic()) rt.gets.set_read_insert(args[0].truth());
    return Value::logic(was);
  });
}

}  // namespace kova
