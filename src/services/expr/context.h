// What an expression sees while it runs: memory variables, the function registry,
// table fields, the error handler, the clock and the comparison setting.
#pragma once

#include <vector>

#include "services/value/error.h"
#include "services/value/error_system.h"

namespace kova {

class Vars;
class Functions;
class FieldAccess;
class Clock;

// Longest text an expression may build (SPACE, REPLICATE, +, ...): beyond it the
// operation is an expression error rather than an exhausted memory.
inline constexpr size_t kMaxExprText = 16u * 1024u * 1024u;
// How deeply & substitutions may bring in further & substitutions.
inline constexpr int kMaxMacroDepth = 16;

struct ExprContext {
  ExprContext(Vars& v, Functions& f, ErrorSystem& e, FieldAccess* fa = nullptr, Clock* c = nullptr)
      : vars(v), funcs(f), errors(e), fields(fa), clock(c) {}

  Vars& vars;
  Functions& funcs;
  ErrorSystem& errors;
  FieldAccess* fields;  // null when no table service is present
  Clock* clock;         // null: the system clock
  bool exact = false;   // SET EXACT
  // Set while TYPE() probes: errors are thrown without reaching the handler and
  // functions of the program are not called.
  bool probing = false;
  // Where the evaluation happens (index key, filter, ...): added to every error raised.
  std::vector<Place> places;
  // How deeply spliced texts and TYPE() probes run inside one another; a text whose
  // substitution leads back to itself stops at kMaxMacroDepth.
  int nesting = 0;
};

// Adds a place to the context for the lifetime of the guard.
class PlaceScope {
 public:
  PlaceScope(ExprContext& ctx, Place p) : ctx_(ctx) { ctx_.places.push_back(p); }
  ~PlaceScope() { ctx_.places.pop_back(); }
  PlaceScope(const PlaceScope&) = delete;
  PlaceScope& operator=(const PlaceScope&) = delete;

 private:
  ExprContext& ctx_;
};

}  // namespace kova
