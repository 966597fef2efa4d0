// One station of kovadb: work areas on host paths through the real I/O seam, with the
// expression services that index keys and conditions need.
#pragma once

#include <memory>

#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/workspace.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"

namespace kova::tools {

struct KovadbStation {
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  SystemClock clock;
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  table::Workspace ws{*io, clock};
  KovadbStation() {
    ws.use_expressions(vars, funcs, errors);
    table::register_table_functions(funcs, ws);
  }
};

}  // namespace kova::tools
