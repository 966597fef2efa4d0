// The error of an expression text that does not parse: an expression error that
// also knows the column (1-based) where parsing stopped.
#pragma once

#include <string>

#include "services/value/error.h"

namespace kova {

class SyntaxError : public RuntimeError {
 public:
  explicit SyntaxError(int column)
      : RuntimeError(ErrorKind::ExpressionError),
        column_(column),
        text_("syntax error at column " + std::to_string(column)) {}

  int column() const { return column_; }
  // "syntax error at column 3"
  const std::string& text() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int column_;
  std::string text_;
};

}  // namespace kova
