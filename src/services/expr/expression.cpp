// Compiling, evaluating and probing expressions; the macro form recompiles only when
// its expanded text changes.
#include "services/expr/expression.h"

#include <cstring>
#include <new>

#include "services/expr/macro.h"
#include "services/expr/node.h"
#include "services/expr/nodes.h"
#include "services/expr/parser.h"
#include "services/value/date.h"

namespace kova {

// The last expanded text that parsed, with its tree. Copies of an Expression share one cache
// through the shared pointer.
struct Expression::MacroCache {
  std::string expanded;
  std::shared_ptr<const expr::Node> root;
};

// Sets either root_ or macro_, never both; a default-built Expression has neither. eval,
// eval_to_key and tree choose their path by this.
Expression Expression::compile(std::string_view text) {
  Expression e;
  e.text_ = std::string(text);
  if (expr::has_macro(text))
    e.macro_ = std::make_shared<MacroCache>();
  else
    e.root_ = expr::parse(text);
  // Points into the tree that root_ owns, so it lives as long as root_ does. With macros root_ is
  // null, and so is this.
  e.name_ = dynamic_cast<const expr::NameNode*>(e.root_.get());
  return e;
}

// Expands the text at each call and parses only when the expansion differs from the cached one. On
// a syntax error the handler may supply a value, which goes into `substitute` with a null result;
// otherwise the loop expands again, picking up variables changed meanwhile.
std::shared_ptr<const expr::Node> Expression::macro_root(ExprContext& ctx, std::optional<Value>& substitute) const {
  for (;;) {
    std::string expanded = expr::expand_macros(ctx, text_);
    // The root is tested as well, because a fresh cache holds an empty text that would match an
    // empty expansion.
    if (macro_->root && expanded == macro_->expanded) return macro_->root;
    try {
      // A failed parse throws before either member is assigned, so the cached text and tree still
      // belong together.
      macro_->root = expr::parse(expanded);
      macro_->expanded = std::move(expanded);
      return macro_->root;
    } catch (const SyntaxError&) {
      RuntimeError err(ErrorKind::ExpressionError, "&_1", {Value::chr(text_)});
      if (std::optional<Value> v = expr::raise_error(ctx, std::move(err))) {
        substitute = std::move(v);
        return nullptr;
      }
    }
  }
}

namespace {

// Counts one level of spliced-text evaluation for the lifetime of the guard.
class Nesting {
 public:
  // Throws before counting, which keeps the count balanced: no destructor runs for a guard whose
  // constructor threw. Sixteen levels may be open at once; the next one fails.
  explicit Nesting(ExprContext& ctx) : ctx_(ctx) {
    if (ctx_.nesting >= kMaxMacroDepth) {
      RuntimeError e(ErrorKind::ExpressionError);
      e.in(Place::Macro);
      throw e;
    }
    ++ctx_.nesting;
  }
  ~Nesting() { --ctx_.nesting; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  ExprContext& ctx_;
};

}  // namespace

Value Expression::eval(ExprContext& ctx) const {
  if (root_) return root_->eval(ctx);
  if (!macro_) return {};
  Nesting nested(ctx);
  PlaceScope in_macro(ctx, Place::Macro);
  std::optional<Value> substitute;
  // Held while it runs: a nested evaluation of this expression may compile anew.
  std::shared_ptr<const expr::Node> root = macro_root(ctx, substitute);
  return root ? root->eval(ctx) : std::move(*substitute);
}

// Setting the sign bit puts numbers from 0 up above the negative ones; inverting all bits of a
// negative number makes larger magnitudes sort lower. So 1.0 begins with bytes BF F0 and -1.0 with
// 40 0F.
std::string number_key(double v) {
  if (v == 0) v = 0;  // -0 and 0 are one key
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits = (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
  std::string out(8, '\0');
  // The most significant byte goes first, so that comparing bytes from the left compares the
  // numbers.
  for (int i = 7; i >= 0; --i, bits >>= 8) out[static_cast<size_t>(i)] = static_cast<char>(bits & 0xff);
  return out;
}

// Reverses number_key: a set top bit marks a number that was not negative. A key shorter than 8
// bytes gives 0, and bytes past the eighth are ignored.
double number_from_key(std::string_view key) {
  if (key.size() < 8) return 0;
  uint64_t bits = 0;
  for (size_t i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(key[i]);
  bits = (bits & (uint64_t{1} << 63)) ? bits & ~(uint64_t{1} << 63) : ~bits;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

Type Expression::eval_to_key(ExprContext& ctx, std::string& out) const {
  out.clear();
  Value other;
  bool text;
  if (root_) {
    // Returns true when the text went straight into `out`; otherwise the result is in `other` and
    // is turned into key bytes below.
    text = root_->eval_text(ctx, out, other);
  } else if (!macro_) {
    return Type::Nil;
  } else {
    Nesting nested(ctx);
    PlaceScope in_macro(ctx, Place::Macro);
    std::optional<Value> substitute;
    std::shared_ptr<const expr::Node> root = macro_root(ctx, substitute);
    if (root) {
      text = root->eval_text(ctx, out, other);
    } else if (substitute->is_text()) {
      out = substitute->text();
      text = true;
    } else {
      other = std::move(*substitute);
      text = false;
    }
  }
  if (text) return Type::Char;
  switch (other.type()) {
    case Type::Date: out = date::dtos(other.day()); break;
    case Type::Logic: out.assign(1, other.truth() ? 'T' : 'F'); break;
    case Type::Num: out = number_key(other.number()); break;
    default: break;
  }
  return other.type();
}

FieldRef Expression::bare_field(ExprContext& ctx, bool* in_current_area) const {
  // Written even when the name turns out to be no field, so it describes the name and not the
  // result.
  if (in_current_area) *in_current_area = name_ && !name_->has_alias();
  return name_ ? name_->field(ctx) : FieldRef{};
}

std::string Expression::tree() const {
  if (!root_) return text_;  // empty, or spliced anew at each evaluation
  std::string out;
  root_->print(out);
  return out;
}

Value evaluate(ExprContext& ctx, std::string_view text) {
  if (!expr::has_macro(text)) {
    for (;;) {
      expr::NodePtr root;
      try {
        root = expr::parse(text);
      } catch (const SyntaxError& e) {
        if (std::optional<Value> v = expr::raise_error(ctx, e)) return std::move(*v);
        continue;
      }
      // Evaluated outside the try block, so only errors from parsing are handled and retried here.
      return root->eval(ctx);
    }
  }
  return Expression::compile(text).eval(ctx);
}

std::string type_of(ExprContext& ctx, std::string_view text) {
  // Works on a copy, so the caller's probing flag and places stay untouched, while the copied
  // nesting count still limits probes within probes.
  ExprContext probe = ctx;
  probe.probing = true;
  try {
    // Inside the try block, so too deep a nesting is answered with "UE" instead of an exception.
    Nesting nested(probe);  // TYPE("&X") where X holds TYPE("&X")
    std::string expanded = expr::has_macro(text) ? expr::expand_macros(probe, text) : std::string(text);
    const Value v = expr::parse(expanded)->eval(probe);
    if (v.is_nil()) return "U";
    return std::string(1, v.type_letter());
  } catch (const expr::ProgramFunctionProbed&) {
    return "UI";
  } catch (const SyntaxError&) {
    return "U";
  } catch (const RuntimeError& e) {
    if (e.kind() == ErrorKind::UndefinedIdentifier || e.kind() == ErrorKind::MissingExternal) return "U";
    return "UE";
  } catch (const std::bad_alloc&) {
    return "UE";
  }
}

}  // namespace kova
