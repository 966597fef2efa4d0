// Internal: turns an expression text into a tree of nodes, with one precedence table
// for every binary operator.
#pragma once

#include <string_view>

#include "services/expr/node.h"

namespace kova::expr {

// Parentheses, calls and unary operators nested deeper than this are a syntax error,
// so a hostile text cannot exhaust the stack.
inline constexpr int kMaxParseDepth = 200;
// Likewise for long chains such as 1+1+1+...: the tree may be at most this tall.
inline constexpr int kMaxTreeHeight = 1000;

// Throws SyntaxError with the column where the text stopped making sense.
NodePtr parse(std::string_view text);

}  // namespace kova::expr
