// Run-time errors raised by the services: their kinds, description texts and the
// exception that carries them to the program's error handler.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "services/value/value.h"

namespace kova {

enum class ErrorKind {
  TypeMismatch,
  ExpressionError,
  ZeroDivide,
  SubscriptRange,
  UndefinedIdentifier,
  MissingExternal,
  NotAnArray,
  OpenError,
  RunError,
  DatabaseRequired,
  LockRequired,
  ExclusiveRequired,
  FieldNumericOverflow,
  IndexCorrupted,
  ZeroLengthKey,
  PrinterError,
  OutOfMemory,
  MultipleErrors,
};

// Which of the program's handlers receives an error of this kind.
enum class HandlerClass { Expr, Undef, Misc, Open, Db, Print, Fatal };

// "type mismatch", "zero divide", "open error", ...
std::string_view describe(ErrorKind kind);

// Where an error happened while evaluating something on the program's behalf; the
// description then ends in " (in relation, filter)" and so on.
enum class Place { Relation, Filter, Valid, IndexKey, Lbl, Frm, Macro, Locate };
std::string_view place_text(Place p);

class RuntimeError : public std::exception {
 public:
  RuntimeError(ErrorKind kind, std::string model = {}, std::vector<Value> operands = {})
      : kind_(kind), model_(std::move(model)), operands_(std::move(operands)) {}

  ErrorKind kind() const { return kind_; }
  // The description text with the places appended: "type mismatch (in index key)".
  std::string description() const;
  // Model of the failed operation: "_1 / _2", "SUBSTR(_1,_2,_3)".
  const std::string& model() const { return model_; }
  const std::vector<Value>& operands() const { return operands_; }
  // The name (undefined identifier, not an array, missing EXTERNAL) or file (open error).
  const std::string& subject() const { return subject_; }
  // The host error code of the last file operation (open errors), 0 when none.
  int os_error() const { return os_error_; }
  // True when raised by a statement rather than an operation that yields a value: a
  // type mismatch or expression error then goes to the MISC handler.
  bool in_statement() const { return in_statement_; }
  HandlerClass handler() const;

  RuntimeError& with_subject(std::string s) {
    subject_ = std::move(s);
    return *this;
  }
  RuntimeError& with_os_error(int e) {
    os_error_ = e;
    return *this;
  }
  RuntimeError& as_statement(bool yes = true) {
    in_statement_ = yes;
    return *this;
  }
  RuntimeError& in(Place p);
  RuntimeError& with_model(std::string m) {
    model_ = std::move(m);
    return *this;
  }
  RuntimeError& with_operands(std::vector<Value> ops) {
    operands_ = std::move(ops);
    return *this;
  }

  const char* what() const noexcept override;

 private:
  ErrorKind kind_;
  std::string model_;
  std::vector<Value> operands_;
  std::string subject_;
  std::vector<Place> places_;
  int os_error_ = 0;
  bool in_statement_ = false;
  mutable std::string what_;
};

// Thrown by a handler (or the operator's Break choice) to unwind every running
// procedure back to the recovery point of the main loop.
struct Break {
  // The error the handler showed before breaking off; empty for the operator's Break.
  std::string error;
};

// Thrown to end the program (QUIT, the handler's Quit choice); carries the exit code,
// and a last line for the terminal once the program's screen has gone, if any.
struct Quit {
  int code = 0;
  std::string farewell{};
};

}  // namespace kova
