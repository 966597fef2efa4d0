// The handlers' texts and the dispatch of run-time errors to them.
#include "errors/handlers.h"

#include "errors/error_log.h"
#include "errors/print_erro.h"
#include "errors/show_err.h"
#include "services/files/dos_error.h"
#include "services/runtime/runtime.h"
#include "services/value/error.h"

namespace kova::errors {

std::string error_text(std::string_view procedure, int line, std::string_view description) {
  std::string text = "Proc ";
  text.append(procedure);
  text += " line " + std::to_string(line) + ", ";
  text.append(description);
  return text;
}

Value expr_error(Runtime& rt, std::string_view procedure, int line, std::string_view description,
                 std::string_view model, const Value& operand1, const Value&, const Value&) {
  if (description.starts_with(describe(ErrorKind::ZeroDivide))) {
    if (model.find('%') != std::string_view::npos) return operand1;
    return Value::num(0);
  }
  show_err(rt, errors::error_text(procedure, line, description));
}

void undef_erro(Runtime& rt, std::string_view procedure, int line, std::string_view description, std::string_view,
                std::string_view name) {
  std::string text = errors::error_text(procedure, line, description) + " ";
  text.append(name);
  show_err(rt, text);
}

void misc_error(Runtime& rt, std::string_view procedure, int line, std::string_view description, std::string_view) {
  show_err(rt, errors::error_text(procedure, line, description));
}

void open_error(Runtime& rt, std::string_view procedure, int line, std::string_view description, std::string_view model,
                std::string_view file, int dos_error) {
  std::string text = errors::error_text(procedure, line, description) + " ";
  text.append(file);
  text += " (" + std::to_string(dos_error) + ")";
  // Without a DOS error the engine's own reason ("not a table: ...") is the only word
  // of what is wrong with the file.
  if (dos_error == 0 && !model.empty() && model.find("_1") == std::string_view::npos) {
    text += ": ";
    text.append(model);
  }
  show_err(rt, text);
}

void db_error(Runtime& rt, std::string_view procedure, int line, std::string_view description) {
  show_err(rt, errors::error_text(procedure, line, description));
}

void end_with_error(Runtime& rt, std::string_view procedure, std::string_view description) {
  const std::string text = errors::error_text(procedure, 0, description);
  try {
    rt.out.set_printer("");
  } catch (const RuntimeError&) {}
  rt.out.set_device_print(false);
  rt.out.set_console(true);
  Screen& sc = rt.screen;
  sc.setcolor("W+/N");
  sc.clear_to_end_of_row(24, 0);
  sc.say(24, 0, text);
  sc.set_cursor(true);
  // The screen goes when the program ends; the error file keeps what happened.
  files::HostName log;
  if (rt.names.resolve(errors::kErrorLogName, log).ok())
    (void)errors::append_error_line(rt.os.fs, rt.os.clock, log.path, errors::error_log_line(rt.os.clock.now(), text));
  throw Quit{1};
}

void errorsys(Runtime&) {}

namespace {

const Value& operand(const RuntimeError& e, size_t i) {
  static const Value nil;
  return i < e.operands().size() ? e.operands()[i] : nil;
}

ErrorOutcome handle(Runtime& rt, const RuntimeError& e) {
  // Copied: the handlers may run procedures that change the stack.
  const std::string procedure(rt.procs.current());
  const std::string description = e.description();
  constexpr int kLine = 0;  // the procedures of this program carry no line numbers
  switch (e.handler()) {
    case HandlerClass::Expr:
      return ErrorOutcome::substitute(
          expr_error(rt, procedure, kLine, description, e.model(), operand(e, 0), operand(e, 1), operand(e, 2)));
    case HandlerClass::Undef: undef_erro(rt, procedure, kLine, description, e.model(), e.subject());
    case HandlerClass::Misc: misc_error(rt, procedure, kLine, description, e.model());
    case HandlerClass::Open:
      open_error(rt, procedure, kLine, description, e.model(), e.subject(), files::dos_error_code(e.os_error()));
    case HandlerClass::Db: db_error(rt, procedure, kLine, description);
    case HandlerClass::Print:
      return print_erro(rt, procedure, kLine) ? ErrorOutcome::retry() : ErrorOutcome::substitute(Value::logic(false));
    case HandlerClass::Fatal: break;
  }
  end_with_error(rt, procedure, description);
}

}  // namespace

void install_error_handlers(Runtime& rt) {
  rt.errors.set_handler([&rt](const RuntimeError& e) {
    try {
      return handle(rt, e);
    } catch (const RuntimeError&) {
      // The error system lets no error reach a handler that is running: what escapes
      // here was raised inside the handling.
      end_with_error(rt, rt.procs.current(), describe(ErrorKind::MultipleErrors));
    }
  });
}

}  // namespace kova::errors
