// REPORT FORM: the form file read and checked, its expressions parsed, then the run.
#include "services/report/report_form.h"

#include <cerrno>

#include "services/expr/syntax_error.h"
#include "services/files/file_bytes.h"
#include "services/report/frm_file.h"
#include "services/report/report_run.h"
#include "services/runtime/runtime.h"

namespace kova::report {

namespace {

std::string with_frm_extension(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  const size_t sep = name.find_last_of("\\/:");
  if (name.find('.', sep == std::string::npos ? 0 : sep + 1) == std::string::npos) name += ".FRM";
  return name;
}

RuntimeError open_error(const std::string& name, int err) {
  RuntimeError e(ErrorKind::OpenError);
  e.with_subject(name).with_os_error(err).as_statement();
  return e;
}

// The form, or none when the handler gave the open up. A damaged form is an open
// error too: the file cannot be used as a form.
std::optional<Form> read_form(Runtime& rt, const std::string& name) {
  for (;;) {
    int err = 0;
    std::string bytes;
    files::HostName host;
    io::Status st = rt.names.resolve(name, host);
    if (st.ok() && !host.found) st = io::Status{ENOENT};
    // What follows the form's bytes (a copy padded to whole blocks) is not read.
    if (st.ok()) st = files::read_head(rt.os.fs, host.path, bytes, kFrmSize);
    if (st.ok()) {
      try {
        return read_frm(bytes);
      } catch (const FormDamaged&) {
        err = EINVAL;
      }
    } else {
      err = st.err;
    }
    if (rt.errors.raise(open_error(name, err)).kind != ErrorOutcome::Retry) return std::nullopt;
  }
}

// An expression of the form, or none when it does not parse and the handler gave up.
std::optional<Expression> compile(Runtime& rt, const std::string& text) {
  for (;;) {
    try {
      return Expression::compile(text);
    } catch (const SyntaxError& e) {
      RuntimeError r(ErrorKind::ExpressionError, e.text(), {Value::chr(text)});
      r.in(Place::Frm).as_statement();
      if (rt.errors.raise(r).kind != ErrorOutcome::Retry) return std::nullopt;
    }
  }
}

}  // namespace

bool print_report(Runtime& rt, const Form& form, const ReportRequest& request) {
  CompiledForm compiled;
  for (const FormColumn& col : form.columns) {
    std::optional<Expression> e = compile(rt, col.contents);
    if (!e) return false;
    compiled.contents.push_back(std::move(*e));
  }
  if (!form.group.empty()) {
    std::optional<Expression> e = compile(rt, form.group);
    if (!e) return false;
    compiled.group = std::move(*e);
    compiled.has_group = true;
  }
  if (!form.subgroup.empty()) {
    std::optional<Expression> e = compile(rt, form.subgroup);
    if (!e) return false;
    compiled.subgroup = std::move(*e);
    compiled.has_subgroup = true;
  }
  if (!rt.db.current().used()) {
    if (rt.errors.raise(RuntimeError(ErrorKind::DatabaseRequired).as_statement()).kind != ErrorOutcome::Retry ||
        !rt.db.current().used())
      return false;
  }
  OutputSink console_and_printer(rt.out, request.to_print);
  ReportSink& sink = request.destination ? *request.destination : console_and_printer;
  try {
    run_report(rt, form, compiled, request, sink);
  } catch (...) {
    // What was printed before the failure still reaches its destination.
    try {
      sink.flush();
    } catch (...) {}
    throw;
  }
  sink.flush();
  return true;
}

bool report_form(Runtime& rt, const ReportRequest& request) {
  const std::string name = with_frm_extension(request.form_name);
  std::optional<Form> form = read_form(rt, name);
  return form && print_report(rt, *form, request);
}

}  // namespace kova::report
