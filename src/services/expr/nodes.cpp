// Evaluation of the nodes. Operands are evaluated first; only the operation itself
// runs under the error handler, so a retry repeats just the failed operation.
#include "services/expr/nodes.h"

#include <algorithm>
#include <array>

#include "services/expr/functions.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "services/vars/vars.h"

namespace kova::expr {

namespace {

// Null children are skipped, so a node without any has height 1, and 1 + 2 has height 2. The
// constructors call this on their own members after moving the children in, which works because
// height_ is declared after them.
int tallest(const NodePtr& a, const NodePtr& b = nullptr, const NodePtr& c = nullptr) {
  int h = 0;
  for (const Node* n : {a.get(), b.get(), c.get()})
    if (n) h = std::max(h, n->height());
  return h + 1;
}

void print_or_nothing(const NodePtr& n, std::string& out) {
  if (n) n->print(out);
}

}  // namespace

// The places are added to this function's own copy of the error, before either way out. While
// probing, the error is thrown before the handler is asked. An empty result tells the caller to
// try again, so callers loop.
std::optional<Value> raise_error(ExprContext& ctx, RuntimeError e) {
  for (Place p : ctx.places) e.in(p);
  if (ctx.probing) throw e;
  ErrorOutcome o = ctx.errors.raise(e);
  if (o.kind == ErrorOutcome::Substitute) return std::move(o.value);
  return std::nullopt;
}

bool Node::eval_text(ExprContext& ctx, std::string& out, Value& other) const {
  Value v = eval(ctx);
  if (!v.is_text()) {
    other = std::move(v);
    return false;
  }
  out += v.text();
  return true;
}

bool LiteralNode::eval_text(ExprContext&, std::string& out, Value& other) const {
  if (!value_.is_text()) {
    other = value_;
    return false;
  }
  out += value_.text();
  return true;
}

// ---- names ----

NameNode::NameNode(int column, std::string alias, std::string name)
    : Node(column), alias_(std::move(alias)), name_(std::move(name)) {
  memvar_only_ = alias_ == "M" || alias_ == "MEMVAR";
  shown_ = alias_.empty() ? name_ : alias_ + "->" + name_;
}

// The field is searched for again only when the field source, the area or its layout generation
// differs from last time. A failed search is kept as well, so a name that is a memory variable
// does not search the fields on each run.
FieldRef NameNode::field(ExprContext& ctx) const {
  FieldAccess* fa = ctx.fields;
  if (!fa || memvar_only_) return {};
  const int area = alias_.empty() ? fa->current_area() : fa->area_of(alias_);
  if (area <= 0) return {};
  const uint64_t generation = fa->layout_generation(area);
  if (cached_fields_ != fa || cached_area_ != area || cached_generation_ != generation) {
    cached_ref_ = fa->find_field(area, name_);
    cached_fields_ = fa;
    cached_area_ = area;
    cached_generation_ = generation;
  }
  return cached_ref_;
}

// An alias other than M or MEMVAR names an area, so such a name never falls back to a memory
// variable.
const Value* NameNode::variable(ExprContext& ctx) const {
  if (!alias_.empty() && !memvar_only_) return nullptr;
  return ctx.vars.find(name_);
}

Value NameNode::eval(ExprContext& ctx) const {
  // A retry begins again with the field, so a field or variable that has come into being meanwhile
  // is found.
  for (;;) {
    if (FieldRef f = field(ctx); f.valid()) return ctx.fields->field_value(f);
    if (const Value* v = variable(ctx)) return *v;
    RuntimeError e(ErrorKind::UndefinedIdentifier);
    e.with_subject(shown_);
    if (std::optional<Value> v = raise_error(ctx, std::move(e))) return std::move(*v);
  }
}

bool NameNode::eval_text(ExprContext& ctx, std::string& out, Value& other) const {
  if (FieldRef f = field(ctx); f.valid()) {
    RawField raw = ctx.fields->raw_field(f);
    if (raw.type == 'C' && raw.bytes && raw.len >= 0) {
      out.append(raw.bytes, static_cast<size_t>(raw.len));
      return true;
    }
  }
  return Node::eval_text(ctx, out, other);
}

// ---- subscripts ----

SubscriptNode::SubscriptNode(int column, NodePtr base, NodePtr index)
    : Node(column), base_(std::move(base)), index_(std::move(index)), height_(tallest(base_, index_)) {}

Value SubscriptNode::eval(ExprContext& ctx) const {
  Value base = base_->eval(ctx);
  Value index = index_->eval(ctx);
  return guarded(ctx, [&]() -> Value {
    if (!base.is_array()) {
      RuntimeError e(ErrorKind::NotAnArray, "_1[_2]", {base, index});
      if (auto* n = dynamic_cast<const NameNode*>(base_.get())) e.with_subject(n->shown());
      throw e;
    }
    if (!index.is_num()) throw RuntimeError(ErrorKind::TypeMismatch, "_1[_2]", {base, index});
    const Array& a = base.elements();
    const double i = index.number();
    // Written as a negation so that NaN is refused too. With 3 elements, 1 up to just below 4
    // passes, and 3.7 is cut to 3, which is a[2]; an empty array refuses every subscript.
    if (!(i >= 1 && i < static_cast<double>(a.size()) + 1))
      throw RuntimeError(ErrorKind::SubscriptRange, "_1[_2]", {base, index});
    return a[static_cast<size_t>(i) - 1];
  });
}

void SubscriptNode::print(std::string& out) const {
  base_->print(out);
  out += '[';
  index_->print(out);
  out += ']';
}

// ---- operators ----

UnaryNode::UnaryNode(int column, UnaryOp op, NodePtr operand)
    : Node(column), op_(op), operand_(std::move(operand)), height_(tallest(operand_)) {}

Value UnaryNode::eval(ExprContext& ctx) const {
  Value v = operand_->eval(ctx);
  return guarded(ctx, [&]() -> Value {
    switch (op_) {
      case UnaryOp::Minus: return negate(v);
      case UnaryOp::Plus:
        if (!v.is_num()) throw RuntimeError(ErrorKind::TypeMismatch, "+_1", {v});
        return v;
      case UnaryOp::Not:
        if (!v.is_logic()) throw RuntimeError(ErrorKind::TypeMismatch, ".NOT. _1", {v});
        return Value::logic(!v.truth());
    }
    return v;
  });
}

void UnaryNode::print(std::string& out) const {
  out += '(';
  out += op_ == UnaryOp::Minus ? "-" : op_ == UnaryOp::Plus ? "+" : ".NOT. ";
  operand_->print(out);
  out += ')';
}

BinaryNode::BinaryNode(int column, BinOp op, NodePtr left, NodePtr right)
    : Node(column), op_(op), left_(std::move(left)), right_(std::move(right)), height_(tallest(left_, right_)) {}

Value BinaryNode::eval(ExprContext& ctx) const {
  Value a = left_->eval(ctx);
  Value b = right_->eval(ctx);
  // ctx.exact is read at each run rather than stored in the tree, so one compiled tree follows a
  // change of it.
  return guarded(ctx, [&] { return apply(op_, a, b, ctx.exact); });
}

bool BinaryNode::eval_text(ExprContext& ctx, std::string& out, Value& other) const {
  if (op_ != BinOp::Add) return Node::eval_text(ctx, out, other);
  // Text + text appends both sides straight into the key.
  const size_t mark = out.size();
  // If out holds AB and the sides give CD and EF, mark is 2, mid is 4 and out ends as ABCDEF. When
  // the direct way fails, a and b receive the operands as Values and apply() below adds them.
  Value a, b;
  if (left_->eval_text(ctx, out, a)) {
    const size_t mid = out.size();
    if (right_->eval_text(ctx, out, b)) {
      if (out.size() - mark <= kMaxExprText) return true;
      // Too long: both sides are cut out of the key again, the right one here while its text is
      // still there, and apply() gets them just as it would from eval().
      b = Value::chr(out.substr(mid));
    }
    // A right side that is not text has left out ending at mid, so the same cut recovers the left
    // side. The resize then restores out to its state on entry.
    a = Value::chr(out.substr(mark, mid - mark));
    out.resize(mark);
  } else {
    b = right_->eval(ctx);
  }
  Value r = guarded(ctx, [&] { return apply(op_, a, b, ctx.exact); });
  if (!r.is_text()) {
    other = std::move(r);
    return false;
  }
  out += r.text();
  return true;
}

void BinaryNode::print(std::string& out) const {
  out += '(';
  left_->print(out);
  out += ' ';
  out += op_text(op_);
  out += ' ';
  right_->print(out);
  out += ')';
}

LogicalNode::LogicalNode(int column, bool is_and, NodePtr left, NodePtr right)
    : Node(column),
      is_and_(is_and),
      left_(std::move(left)),
      right_(std::move(right)),
      height_(tallest(left_, right_)) {}

Value LogicalNode::eval(ExprContext& ctx) const {
  const char* model = is_and_ ? "_1 .AND. _2" : "_1 .OR. _2";
  Value a = left_->eval(ctx);
  // The left side decides when its truth differs from is_and_: .F. for .AND., .T. for .OR. Its
  // type is checked before the right side runs, so the error carries an empty Value in place of
  // the second operand.
  a = guarded(ctx, [&]() -> Value {
    if (!a.is_logic()) throw RuntimeError(ErrorKind::TypeMismatch, model, {a, Value()});
    return a;
  });
  // A handler's substitute that is not logical decides nothing: the right side runs.
  if (a.is_logic() && a.truth() != is_and_) return a;
  // A logical left side is neutral here, so the right one is the result: .T. .AND. x is x, and so
  // is .F. .OR. x.
  Value b = right_->eval(ctx);
  return guarded(ctx, [&]() -> Value {
    if (!b.is_logic()) throw RuntimeError(ErrorKind::TypeMismatch, model, {a, b});
    return b;
  });
}

void LogicalNode::print(std::string& out) const {
  out += '(';
  left_->print(out);
  out += is_and_ ? " .AND. " : " .OR. ";
  right_->print(out);
  out += ')';
}

IifNode::IifNode(int column, std::string name, NodePtr cond, NodePtr yes, NodePtr no)
    : Node(column),
      name_(std::move(name)),
      cond_(std::move(cond)),
      yes_(std::move(yes)),
      no_(std::move(no)),
      height_(tallest(cond_, yes_, no_)) {}

Value IifNode::eval(ExprContext& ctx) const {
  Value c = cond_ ? cond_->eval(ctx) : Value();
  c = guarded(ctx, [&]() -> Value {
    if (!c.is_logic()) throw RuntimeError(ErrorKind::TypeMismatch, name_ + "(_1,_2,_3)", {c});
    return c;
  });
  // A substitute that is not logical selects the third argument. The branch runs outside
  // guarded(), so its errors are dealt with by its own nodes.
  const NodePtr& branch = c.is_logic() && c.truth() ? yes_ : no_;
  return branch ? branch->eval(ctx) : Value();
}

void IifNode::print(std::string& out) const {
  out += name_;
  out += '(';
  print_or_nothing(cond_, out);
  out += ", ";
  print_or_nothing(yes_, out);
  out += ", ";
  print_or_nothing(no_, out);
  out += ')';
}

// ---- function calls ----

CallNode::CallNode(int column, std::string name, std::vector<NodePtr> args)
    : Node(column), name_(std::move(name)), args_(std::move(args)), height_(1) {
  for (const NodePtr& a : args_)
    if (a) height_ = std::max(height_, a->height() + 1);
}

std::shared_ptr<const FunctionDef> CallNode::lookup(ExprContext& ctx, std::optional<Value>& substitute) const {
  // The weak pointer does not keep a replaced definition alive: once its last owner lets go,
  // lock() comes back empty and the name is looked up again. A context with another registry also
  // searches afresh.
  if (cached_registry_ == &ctx.funcs)
    if (std::shared_ptr<const FunctionDef> def = cached_def_.lock()) return def;
  for (;;) {
    if (std::shared_ptr<const FunctionDef> def = ctx.funcs.find(name_)) {
      cached_registry_ = &ctx.funcs;
      cached_def_ = def;
      return def;
    }
    RuntimeError e(ErrorKind::MissingExternal);
    e.with_subject(name_);
    // A substitute stands for the call's result.
    if (std::optional<Value> v = raise_error(ctx, std::move(e))) {
      substitute = std::move(v);
      return nullptr;
    }
  }
}

// Slots left empty are numbered too, so _3 in F(_1,_2,_3) matches the third operand even for
// F(a,,c).
std::string CallNode::model() const {
  std::string m = name_ + "(";
  for (size_t i = 0; i < args_.size(); ++i) {
    if (i > 0) m += ',';
    m += '_';
    m += std::to_string(i + 1);
  }
  return m + ")";
}

Value CallNode::eval(ExprContext& ctx) const {
  std::optional<Value> substitute;
  const std::shared_ptr<const FunctionDef> def = lookup(ctx, substitute);
  // The arguments have not been evaluated at this point, and with a substitute they never are.
  if (!def) return std::move(*substitute);
  auto invoke = [&](std::span<const Value> in) -> Value {
    if (def->program) {
      // Thrown before the body starts, and not a RuntimeError, so no guarded() on the way out
      // takes it for a failed operation.
      if (ctx.probing) throw ProgramFunctionProbed{};
      return def->body(ctx, in);
    }
    return guarded(ctx, [&]() -> Value {
      try {
        return def->body(ctx, in);
      } catch (RuntimeError& e) {
        // What the body filled in itself is kept. The error is caught by reference, so the plain
        // throw passes the completed object on to guarded().
        if (e.model().empty()) e.with_model(model());
        if (e.operands().empty()) e.with_operands(std::vector<Value>(in.begin(), in.end()));
        throw;
      }
    });
  };
  // A call without arguments (a progress function in an index key, once per record)
  // makes no argument slots at all.
  if (args_.empty()) return invoke({});
  // Up to four arguments live in the local array; five or more allocate the vector. Either way the
  // span covers the given count, so for F(a,b) the body sees two values, not four.
  constexpr size_t kInline = 4;
  std::array<Value, kInline> inline_args;
  std::vector<Value> many;
  std::span<Value> args;
  if (args_.size() <= kInline) {
    args = std::span<Value>(inline_args.data(), args_.size());
  } else {
    many.resize(args_.size());
    args = std::span<Value>(many);
  }
  // Arguments run from left to right; a null entry leaves its slot as the default Value, NIL.
  for (size_t i = 0; i < args_.size(); ++i)
    if (args_[i]) args[i] = args_[i]->eval(ctx);
  return invoke(std::span<const Value>(args.data(), args.size()));
}

void CallNode::print(std::string& out) const {
  out += name_;
  out += '(';
  for (size_t i = 0; i < args_.size(); ++i) {
    if (i > 0) out += ", ";
    print_or_nothing(args_[i], out);
  }
  out += ')';
}

}  // namespace kova::expr
