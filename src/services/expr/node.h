// Internal: the compiled form of an expression is a tree of nodes, each evaluating
// itself against a context; and the way a failed operation reaches the handler.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "services/expr/context.h"
#include "services/value/value.h"

namespace kova::expr {

class Node {
 public:
  explicit Node(int column) : column_(column) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  virtual Value eval(ExprContext& ctx) const = 0;
  // For character keys: appends a text result to `out` and returns true; any other
  // result is stored in `other` and `out` is left as it was. Nodes that can build
  // text without a Value in between override it.
  virtual bool eval_text(ExprContext& ctx, std::string& out, Value& other) const;
  // The printed form of the tree, fully parenthesised: "(1 + (2 * 3))".
  virtual void print(std::string& out) const = 0;
  // Height of the subtree, kept so that evaluation depth stays bounded.
  virtual int height() const { return 1; }

  int column() const { return column_; }

 private:
  int column_;
};

using NodePtr = std::unique_ptr<Node>;

// Thrown while TYPE() probes when the expression would call a program function.
struct ProgramFunctionProbed {};

// Hands the error (with the context's places) to the handler. Returns the handler's
// substitute, or nothing when it asks for a retry; throws the error when it gives up
// or while TYPE() probes.
std::optional<Value> raise_error(ExprContext& ctx, RuntimeError e);

// Runs an operation on evaluated operands; when it fails, the handler decides:
// substitute a value, run the operation again, or let the error propagate.
template <typename Op>
Value guarded(ExprContext& ctx, Op&& op) {
  for (;;) {
    try {
      return op();
    } catch (const RuntimeError& e) {
      if (std::optional<Value> v = raise_error(ctx, e)) return std::move(*v);
    }
  }
}

}  // namespace kova::expr
