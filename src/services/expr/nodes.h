// Internal: the kinds of node the parser builds — literals, names and fields,
// subscripts, operators, the lazy IIF and function calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/expr/fields.h"
#include "services/expr/node.h"
#include "services/expr/operators.h"

namespace kova {
struct FunctionDef;
class Functions;
}  // namespace kova

namespace kova::expr {

class LiteralNode : public Node {
 public:
  LiteralNode(int column, Value v, std::string printed)
      : Node(column), value_(std::move(v)), printed_(std::move(printed)) {}
  Value eval(ExprContext&) const override { return value_; }
  bool eval_text(ExprContext& ctx, std::string& out, Value& other) const override;
  void print(std::string& out) const override { out += printed_; }

 private:
  Value value_;
  std::string printed_;
};

// A bare name (a field of the current area, else a memory variable), `alias->name`
// (a field of that area) or `M->name` (a memory variable only).
class NameNode : public Node {
 public:
  NameNode(int column, std::string alias, std::string name);
  Value eval(ExprContext& ctx) const override;
  bool eval_text(ExprContext& ctx, std::string& out, Value& other) const override;
  void print(std::string& out) const override { out += shown_; }
  // "NAME" or "ALIAS->NAME", as errors report it.
  const std::string& shown() const { return shown_; }
  bool has_alias() const { return !alias_.empty(); }
  // The field the name stands for, looked for before any memory variable; invalid
  // when it is not one.
  FieldRef field(ExprContext& ctx) const;

 private:
  const Value* variable(ExprContext& ctx) const;

  std::string alias_, name_, shown_;
  bool memvar_only_ = false;
  // The field found last time, valid while the area's layout generation holds.
  mutable const FieldAccess* cached_fields_ = nullptr;
  mutable int cached_area_ = 0;
  mutable uint64_t cached_generation_ = 0;
  mutable FieldRef cached_ref_;
};

class SubscriptNode : public Node {
 public:
  SubscriptNode(int column, NodePtr base, NodePtr index);
  Value eval(ExprContext& ctx) const override;
  void print(std::string& out) const override;
  int height() const override { return height_; }

 private:
  NodePtr base_, index_;
  int height_;
};

enum class UnaryOp { Minus, Plus, Not };

class UnaryNode : public Node {
 public:
  UnaryNode(int column, UnaryOp op, NodePtr operand);
  Value eval(ExprContext& ctx) const override;
  void print(std::string& out) const override;
  int height() const override { return height_; }

 private:
  UnaryOp op_;
  NodePtr operand_;
  int height_;
};

class BinaryNode : public Node {
 public:
  BinaryNode(int column, BinOp op, NodePtr left, NodePtr right);
  Value eval(ExprContext& ctx) const override;
  bool eval_text(ExprContext& ctx, std::string& out, Value& other) const override;
  void print(std::string& out) const override;
  int height() const override { return height_; }

 private:
  BinOp op_;
  NodePtr left_, right_;
  int height_;
};

// .AND. and .OR.: the right side runs only when the left does not decide.
class LogicalNode : public Node {
 public:
  LogicalNode(int column, bool is_and, NodePtr left, NodePtr right);
  Value eval(ExprContext& ctx) const override;
  void print(std::string& out) const override;
  int height() const override { return height_; }

 private:
  bool is_and_;
  NodePtr left_, right_;
  int height_;
};

// IIF(c, a, b): only the chosen branch runs.
class IifNode : public Node {
 public:
  IifNode(int column, std::string name, NodePtr cond, NodePtr yes, NodePtr no);
  Value eval(ExprContext& ctx) const override;
  void print(std::string& out) const override;
  int height() const override { return height_; }

 private:
  std::string name_;
  NodePtr cond_, yes_, no_;
  int height_;
};

class CallNode : public Node {
 public:
  // Empty arguments are null entries.
  CallNode(int column, std::string name, std::vector<NodePtr> args);
  Value eval(ExprContext& ctx) const override;
  void print(std::string& out) const override;
  int height() const override { return height_; }

 private:
  std::shared_ptr<const FunctionDef> lookup(ExprContext& ctx, std::optional<Value>& substitute) const;
  std::string model() const;

  std::string name_;
  std::vector<NodePtr> args_;
  int height_;
  // The definition found last time, while that registry still holds it.
  mutable const Functions* cached_registry_ = nullptr;
  mutable std::weak_ptr<const FunctionDef> cached_def_;
};

}  // namespace kova::expr
