// Another station on the test's directory: its own work areas (and locks) over the same
// files, with its own variables and functions.
#pragma once

#include "services/expr/functions.h"
#include "services/table/workspace.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"
#include "support/session/session.h"

namespace kova::test {

struct OtherStation {
  explicit OtherStation(Session& s) : ws(s.rt().os.fs, s.clock()) {
    ws.use_expressions(vars, funcs, errors);
    table::register_table_functions(funcs, ws);
  }
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  table::Workspace ws;
};

}  // namespace kova::test
