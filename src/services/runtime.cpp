/*
 * Joins the services into one object over the platform: the name resolver is built before the file
 * services that take it, and the constructor body connects the terminal and the file functions
 * once every member exists.
 */
#include "services/runtime.h"

#include "services/expr/expression.h"
#include "services/value/error.h"

namespace kova {

Runtime::Runtime(Platform& platform)
    : os(platform),
      names(platform.fs, platform.env, platform.current_dir),
      files(platform.fs, names),
      handles(platform.fs, names),
      keys(platform.terminal, platform.clock),
      expr_(vars, funcs, errors, nullptr, &platform.clock) {
  platform.terminal.attach(screen);
  register_file_functions(*this);
}

Value Runtime::eval(std::string_view text) { return evaluate(expr_, text); }

std::string Runtime::host_path(std::string_view dos_name) const {
  files::HostName hn;
  io::Status st = names.resolve(dos_name, hn);
  // The error carries the name as the caller wrote it.
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(std::string(dos_name)).with_os_error(st.err);
  return hn.path;
}

}  // namespace kova
