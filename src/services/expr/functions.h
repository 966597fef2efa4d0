// The registry of functions that expressions call by name: the built-ins, the
// table engine's and screen's functions, and functions of the program itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova {

struct ExprContext;

// Arguments arrive evaluated; an argument left empty (F(a,,c)) or not given is NIL.
using FunctionBody = std::function<Value(ExprContext&, std::span<const Value>)>;

struct FunctionDef {
  std::string name;
  FunctionBody body;
  // A function of the program (FCINDEX, FINDER, ...): it may do anything, so TYPE()
  // does not call it, and its own errors have been handled before they arrive here.
  bool program = false;
};

class Functions {
 public:
  // Starts with every built-in function.
  Functions();

  // A function without effects (table state, keys, screen queries). A name already
  // registered is replaced. Names are matched without regard to case. It reports a
  // failure by throwing RuntimeError, without dispatching it: the call hands it to
  // the handler with the call's model ("RECNO()") and its arguments.
  void add(std::string_view name, FunctionBody body);
  // A function of the program.
  void add_program(std::string_view name, FunctionBody body);

  // nullptr when no function of that name exists. A function replaced (or a registry
  // destroyed) while a call still runs it lives on until that call returns.
  std::shared_ptr<const FunctionDef> find(std::string_view name) const;
  // Changes whenever a function is added or replaced: a caller that holds a definition
  // found earlier may call it directly for as long as this stays the same.
  uint64_t generation() const { return generation_; }

 private:
  void put(std::string_view name, FunctionBody body, bool program);
  std::map<std::string, std::shared_ptr<const FunctionDef>, std::less<>> defs_;
  uint64_t generation_ = 0;
};

}  // namespace kova
