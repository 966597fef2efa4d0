/*
 * Builds the services in the order their members are declared, each on those before it, and ties
 * them together in the constructor body. File calls of the services pass through the hooked `io`,
 * which keeps the terminal up to date. Procedures then evaluate texts, resolve host paths and run
 * commands through this object.
 */
#include "services/runtime/runtime.h"

#include "services/expr/expression.h"
#include "services/print/run_command.h"
#include "services/value/error.h"

namespace kova {

Runtime::Runtime(Platform& platform)
    : os(platform),
      io(platform.fs, [&terminal = platform.terminal] { terminal.keep_up(); }),
      names(io, platform.env, platform.current_dir),
      files(io, names),
      handles(io, names),
      db(io, platform.clock),
      keys(platform.terminal, platform.clock),
      out(screen, io, names, platform.env, platform.clock),
      tone(platform.terminal, platform.clock),
      expr_(vars, funcs, errors, nullptr, &platform.clock) {
  platform.terminal.attach(screen);
  // The context and the workspace need each other, so they are linked here, when both exist.
  expr_.fields = &db;
  db.use_expressions(expr_);
  table::register_table_functions(funcs, db);
  out.set_printer_error_handler(printer_errors_via(errors));
  register_file_functions(*this);
  register_form_functions(*this);
}

Runtime::~Runtime() {
  // The terminal may show another screen by now, and that one is left attached.
  if (os.terminal.attached() == &screen) os.terminal.detach();
}

int Runtime::run(std::string_view command) { return run_command(command, os.env, handover_of(os.terminal)); }

Value Runtime::eval(std::string_view text) { return evaluate(expr_, text); }

std::string Runtime::host_path(std::string_view dos_name) const {
  files::HostName hn;
  io::Status st = names.resolve(dos_name, hn);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(std::string(dos_name)).with_os_error(st.err);
  return hn.path;
}

}  // namespace kova
