// Hands run-time errors to the handler the program installs. The handler returns a
// substitute value, asks for a retry, gives up, or throws Break.
#pragma once

#include <functional>
#include <utility>

#include "services/value/error.h"

namespace kova {

struct ErrorOutcome {
  enum Kind { Substitute, Retry, Fail } kind = Fail;
  Value value;

  static ErrorOutcome substitute(Value v) { return {Substitute, std::move(v)}; }
  static ErrorOutcome retry() { return {Retry, {}}; }
  static ErrorOutcome fail() { return {Fail, {}}; }
};

using ErrorHandler = std::function<ErrorOutcome(const RuntimeError&)>;

class ErrorSystem {
 public:
  // Installs the handler and returns the previous one.
  ErrorHandler set_handler(ErrorHandler h) {
    std::swap(h, handler_);
    return h;
  }
  bool has_handler() const { return static_cast<bool>(handler_); }

  // Asks the handler what to do. With no handler, or while a handler is already
  // running (an error inside the handler), the answer is Fail.
  ErrorOutcome dispatch(const RuntimeError& e) {
    if (!handler_ || depth_ > 0) return ErrorOutcome::fail();
    ++depth_;
    struct Leave {
      int& d;
      ~Leave() { --d; }
    } leave{depth_};
    return handler_(e);
  }

  // For operations that yield a value: the handler's substitute, or the error is
  // thrown on when it gives up. A retry request is returned as Retry to the caller.
  ErrorOutcome raise(const RuntimeError& e) {
    ErrorOutcome o = dispatch(e);
    if (o.kind == ErrorOutcome::Fail) throw e;
    return o;
  }

 private:
  ErrorHandler handler_;
  int depth_ = 0;
};

}  // namespace kova
