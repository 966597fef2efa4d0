// Compiled expressions: compile a text once, evaluate it many times (index keys,
// filters, report columns), probe it with TYPE(), or evaluate a text in one go.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/expr/context.h"
#include "services/expr/fields.h"
#include "services/expr/syntax_error.h"
#include "services/value/value.h"

namespace kova {

namespace expr {
class Node;
class NameNode;
}  // namespace expr

class Expression {
 public:
  // An empty expression: evaluates to NIL.
  Expression() = default;

  // Throws SyntaxError. A text with & substitutions is checked and compiled again at
  // each evaluation, since the variables it splices may have changed.
  static Expression compile(std::string_view text);

  Value eval(ExprContext& ctx) const;

  // Evaluates for an index key without building a Value where it can: a character
  // result (C or M) is its bytes, a plain character field copies its stored bytes.
  // Other results: D as DTOS (8 characters), L as "T"/"F", N as 8 bytes that sort
  // as the numbers do (see number_key). Returns the result's type; NIL and arrays
  // leave `out` empty.
  Type eval_to_key(ExprContext& ctx, std::string& out) const;

  // The field this expression is when it is nothing but a field name (NAME or
  // ALIAS->NAME that names a field in the context's tables): what it evaluates to is
  // that field's value. Invalid for anything else, a memory variable included.
  // `in_current_area`, when given, tells whether the name has no alias, so that it
  // means the same field for as long as the current area and its layout stay.
  FieldRef bare_field(ExprContext& ctx, bool* in_current_area = nullptr) const;

  const std::string& text() const { return text_; }
  bool uses_macros() const { return macro_ != nullptr; }
  // The tree fully parenthesised ("(1 + (2 * 3))"); the text itself for a text with
  // & substitutions.
  std::string tree() const;

 private:
  struct MacroCache;
  std::shared_ptr<const expr::Node> macro_root(ExprContext& ctx, std::optional<Value>& substitute) const;

  std::string text_;
  std::shared_ptr<const expr::Node> root_;
  const expr::NameNode* name_ = nullptr;  // root_ when the expression is a bare name
  std::shared_ptr<MacroCache> macro_;
};

// Compiles (with & substitution) and evaluates a text once: the & operator used as a
// whole-text macro. A syntax error goes to the handler as an expression error.
Value evaluate(ExprContext& ctx, std::string_view text);

// TYPE(text): never raises and never calls a program function. "U" undefined or not
// an expression, "UE" an error while probing, "UI" a program function in the way,
// else the letter of the result (C N D L M A).
std::string type_of(ExprContext& ctx, std::string_view text);

// The 8-byte key of a number: byte order equals numeric order.
std::string number_key(double v);
double number_from_key(std::string_view key);

}  // namespace kova
