// A recursive-descent parser driven by one precedence table. Levels, loosest first:
// .OR., .AND., .NOT., relations and $, + -, * / %, ** ^, unary - +, then primaries.
#include "services/expr/parser.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "services/expr/lexer.h"
#include "services/expr/nodes.h"
#include "services/expr/syntax_error.h"

namespace kova::expr {

namespace {

// Turns the tokens of an expression into a node tree by recursive descent. parse_level climbs
// these levels by number, asking level + 1 for its operands, so their order is the precedence and
// no gap may open between them. kBinaryOps says which level a binary operator belongs to; .NOT.
// and the unary signs have levels but no entries, being handled as prefixes. Nest limits the
// recursion while parsing and checked limits the height of the tree built. The first error throws
// and abandons the parse.
enum Level { kOr = 1, kAnd, kNot, kRelation, kAdditive, kMultiplicative, kPower, kUnary };

struct BinaryInfo {
  Tok tok;
  Level level;
  BinOp op;
};

// Adding a binary operator takes just an entry here, as long as it is left-associative and fits an
// existing level.
constexpr BinaryInfo kBinaryOps[] = {
    {Tok::Or, kOr, BinOp::Eq},  // logical: built as LogicalNode, op unused
    {Tok::And, kAnd, BinOp::Eq},
    {Tok::Eq, kRelation, BinOp::Eq},
    {Tok::EqEq, kRelation, BinOp::ExactEq},
    {Tok::Ne, kRelation, BinOp::Ne},
    {Tok::Lt, kRelation, BinOp::Lt},
    {Tok::Gt, kRelation, BinOp::Gt},
    {Tok::Le, kRelation, BinOp::Le},
    {Tok::Ge, kRelation, BinOp::Ge},
    {Tok::Dollar, kRelation, BinOp::Contains},
    {Tok::Plus, kAdditive, BinOp::Add},
    {Tok::Minus, kAdditive, BinOp::Sub},
    {Tok::Star, kMultiplicative, BinOp::Mul},
    {Tok::Slash, kMultiplicative, BinOp::Div},
    {Tok::Percent, kMultiplicative, BinOp::Mod},
    {Tok::Power, kPower, BinOp::Pow},
};

const BinaryInfo* binary_info(Tok t) {
  for (const BinaryInfo& b : kBinaryOps)
    if (b.tok == t) return &b;
  // Null for a token such as a closing bracket, a comma or the end, which is how parse_level knows
  // that an operand chain is over.
  return nullptr;
}

// Picks a delimiter the text does not contain: it's becomes "it's", a text with double quotes gets
// single ones, and a text with both goes into square brackets.
std::string quoted(const std::string& s) {
  if (s.find('"') == std::string::npos) return '"' + s + '"';
  if (s.find('\'') == std::string::npos) return '\'' + s + '\'';
  return '[' + s + ']';
}

Value number_literal(const std::string& text) {
  const size_t point = text.find('.');
  // The digits typed after the point set the display decimals: "1.50" has its point at index 1 and
  // size 4, giving 2. A trailing point, as in "5.", gives 0.
  const int dec = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  return Value::num(std::strtod(text.c_str(), nullptr), dec);
}

class Parser {
 public:
  explicit Parser(std::string_view text) : toks_(tokenize(text)) {}

  // text ::= expr END
  NodePtr parse_all() {
    NodePtr n = parse_expr();
    // Without this check a valid beginning would be accepted and the rest ignored: "1 2" has to
    // fail at the 2.
    if (peek().kind != Tok::End) fail(peek());
    return n;
  }

 private:
  const Token& peek() const { return toks_[pos_]; }
  // Returns the current token and steps past it, but never beyond the last one, so peek stays in
  // range even after the end token has been consumed by a failing rule.
  const Token& next() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }
  bool accept(Tok k) {
    if (peek().kind != k) return false;
    next();
    return true;
  }
  void expect(Tok k) {
    if (!accept(k)) fail(peek());
  }
  [[noreturn]] void fail(const Token& t) const { throw SyntaxError(t.column); }

  // Every node with children passes through here as it is built, so a long chain is stopped at the
  // first node that is too tall instead of after the whole text.
  NodePtr checked(NodePtr n) {
    if (n->height() > kMaxTreeHeight) throw SyntaxError(n->column());
    return n;
  }

  struct Nest {
    Parser& p;
    Nest(Parser& parser, const Token& at) : p(parser) {
      // If this throws, the destructor does not run and depth_ stays raised. That has no effect,
      // since the error ends the parse and the parser is discarded with it.
      if (++p.depth_ > kMaxParseDepth) p.fail(at);
    }
    ~Nest() { --p.depth_; }
  };

  // expr ::= or_level
  NodePtr parse_expr() {
    // The outermost expression counts as one level, so 199 nested parentheses reach the limit of
    // 200 and one more fails. A call or subscript counts twice, once for its bracket and once for
    // the expression inside.
    Nest nest(*this, peek());
    return parse_level(kOr);
  }

  // or_level ::= and_level { .OR. and_level }
  // and_level ::= not_level { .AND. not_level }
  // not_level ::= .NOT. not_level | relation
  // relation ::= additive { (= == <> # != < > <= >= $) additive }
  // additive ::= multiplicative { (+ -) multiplicative }
  // multiplicative ::= power { (* / %) power }
  // power ::= unary { (** ^) unary }
  // unary ::= (- +) unary | postfix
  NodePtr parse_level(int level) {
    if (level == kNot) {
      // .NOT. binds looser than the relations, so .NOT. a = b negates the whole comparison.
      if (peek().kind != Tok::Not) return parse_level(kRelation);
      const Token& t = next();
      // Prefix operators recurse instead of looping, so each one in a run such as .NOT. .NOT. x
      // has to be counted.
      Nest nest(*this, t);
      return checked(std::make_unique<UnaryNode>(t.column, UnaryOp::Not, parse_level(kNot)));
    }
    // Signs bind tighter than the power operator: -2 ** 2 is (-2) ** 2, which is 4. It also lets a
    // sign follow the operator, as in 2 ** -1.
    if (level == kUnary) {
      if (peek().kind != Tok::Minus && peek().kind != Tok::Plus) return parse_postfix();
      const Token& t = next();
      Nest nest(*this, t);
      const UnaryOp op = t.kind == Tok::Minus ? UnaryOp::Minus : UnaryOp::Plus;
      return checked(std::make_unique<UnaryNode>(t.column, op, parse_level(kUnary)));
    }
    NodePtr left = parse_level(level + 1);
    for (;;) {
      const BinaryInfo* info = binary_info(peek().kind);
      // An operator of another level is left unread for the caller that handles it.
      if (!info || info->level != level) return left;
      const Token& t = next();
      // The right operand is read one level tighter, so the next operator of this level returns to
      // the loop and chains group to the left: 10 - 4 - 3 is 3, and 2 ** 3 ** 2 is 64.
      NodePtr right = parse_level(level + 1);
      if (info->tok == Tok::And || info->tok == Tok::Or)
        left =
            checked(std::make_unique<LogicalNode>(t.column, info->tok == Tok::And, std::move(left), std::move(right)));
      else
        left = checked(std::make_unique<BinaryNode>(t.column, info->op, std::move(left), std::move(right)));
    }
  }

  // postfix ::= primary { "[" expr { , expr } "]" }
  NodePtr parse_postfix() {
    NodePtr n = parse_primary();
    while (peek().kind == Tok::LBracket) {
      const Token& open = next();
      Nest nest(*this, open);
      do {
        // Each index wraps the node built so far, so a[1, 2] gives the same nesting as a[1][2].
        n = checked(std::make_unique<SubscriptNode>(open.column, std::move(n), parse_expr()));
      } while (accept(Tok::Comma));
      expect(Tok::RBracket);
    }
    return n;
  }

  // primary ::= NUMBER | NUMBER -> NAME | STRING | .T. | .F. | ( expr )
  //           | NAME -> NAME | NAME ( [args] ) | NIL | NAME
  NodePtr parse_primary() {
    const Token& t = next();
    switch (t.kind) {
      case Tok::Number:
        // A number before an arrow is an alias, not a value; its text is kept as typed.
        if (peek().kind == Tok::Arrow) return parse_aliased(t);
        return std::make_unique<LiteralNode>(t.column, number_literal(t.text), t.text);
      case Tok::String: return std::make_unique<LiteralNode>(t.column, Value::chr(t.text), quoted(t.text));
      case Tok::True: return std::make_unique<LiteralNode>(t.column, Value::logic(true), ".T.");
      case Tok::False: return std::make_unique<LiteralNode>(t.column, Value::logic(false), ".F.");
      case Tok::LParen: {
        // Parentheses leave no node behind: the grouping shows only in the shape of the tree.
        NodePtr n = parse_expr();
        expect(Tok::RParen);
        return n;
      }
      case Tok::Name:
        // The arrow and the parenthesis are tested before NIL, so NIL is the constant only when
        // neither follows it.
        if (peek().kind == Tok::Arrow) return parse_aliased(t);
        if (peek().kind == Tok::LParen) return parse_call(t);
        if (t.text == "NIL") return std::make_unique<LiteralNode>(t.column, Value(), "NIL");
        return std::make_unique<NameNode>(t.column, std::string(), t.text);
      default: fail(t);
    }
  }

  // aliased ::= (NAME | NUMBER) -> NAME, the alias already read
  NodePtr parse_aliased(const Token& alias) {
    expect(Tok::Arrow);
    const Token& name = next();
    if (name.kind != Tok::Name) fail(name);
    return std::make_unique<NameNode>(alias.column, alias.text, name.text);
  }

  // call ::= NAME ( [arg { , arg }] ), where an arg may be left out (f(a,,b));
  //          IIF and IF take three, missing ones NIL
  NodePtr parse_call(const Token& name) {
    const Token& open = next();
    Nest nest(*this, open);
    std::vector<NodePtr> args;
    // Taken apart from the loop because f() has no arguments at all, while f(,) has two omitted
    // ones.
    if (!accept(Tok::RParen)) {
      for (;;) {
        const Tok k = peek().kind;
        // A null pointer marks an omitted argument and keeps the later ones in position: f(a,,b)
        // has three entries, and f(a,) has two with the second null.
        args.push_back(k == Tok::Comma || k == Tok::RParen ? nullptr : parse_expr());
        if (accept(Tok::RParen)) break;
        expect(Tok::Comma);
      }
    }
    if (name.text == "IIF" || name.text == "IF") {
      if (args.size() > 3) fail(name);
      // Pads with null pointers, so the three moves below are valid even for IIF().
      args.resize(3);
      return checked(std::make_unique<IifNode>(name.column, name.text, std::move(args[0]), std::move(args[1]),
                                               std::move(args[2])));
    }
    return checked(std::make_unique<CallNode>(name.column, name.text, std::move(args)));
  }

  // Filled once by the constructor and not changed afterwards, which keeps the token references
  // held across recursive calls valid.
  std::vector<Token> toks_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

NodePtr parse(std::string_view text) { return Parser(text).parse_all(); }

}  // namespace kova::expr
