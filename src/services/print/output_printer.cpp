// The printer side of Output: routing, the position on the paper, and delivery with
// the operator's retry, ignore or redirect when the destination fails.
#include "services/print/output.h"

namespace kova {

void Output::set_printer(std::string_view name) {
  close_printer();
  printer_ = print::route_printer(name, routing_);
  // A print file exists, emptied, from the moment it is named; if it cannot be made
  // the printer error comes with the first output, where the operator can answer it.
  if (!printer_.is_port) (void)printer_.sink->write({});
  // New paper, except when the operator sends a failing job on to a file: the job
  // then carries on where it was.
  if (!handling_printer_error_) prow_ = pcol_ = 0;
}

void Output::set_shared_port_settings(print::PortSettings settings) {
  shared_ports_ = std::move(settings);
  routing_.shared = &shared_ports_;
  if (printer_.is_port) set_printer(printer_.name);
}

void Output::printer_write(std::string_view bytes) {
  track_printer(bytes);
  deliver(std::string(bytes));
}

// The paper position follows the bytes as a printer takes them.
void Output::track_printer(std::string_view bytes) {
  for (unsigned char b : bytes) {
    switch (b) {
      case '\f': prow_ = pcol_ = 0; break;
      case '\r': pcol_ = 0; break;
      case '\n': ++prow_; break;
      case '\b': if (pcol_ > 0) --pcol_; break;
      default: ++pcol_; break;
    }
  }
}

void Output::deliver(std::string pending) {
  for (;;) {
    if (!printer_.sink) printer_ = print::route_printer("", routing_);
    io::Status st = printer_.sink->write(pending);
    if (st.ok()) return;
    pending = printer_.sink->unsent_after_failure(pending);
    if (ask_printer_error(st) == PrinterAnswer::Ignore) return;
  }
}

// Ends the job on the current destination. A command that failed at the end gets
// its whole job again on Retry, or the file the operator chose instead.
void Output::close_printer() {
  while (printer_.sink) {
    io::Status st = printer_.sink->finish();
    if (st.ok()) {
      printer_.sink.reset();
      return;
    }
    std::string pending = printer_.sink->unsent_after_failure({});
    if (ask_printer_error(st) == PrinterAnswer::Retry) deliver(std::move(pending));
  }
}

PrinterAnswer Output::ask_printer_error(const io::Status& st) {
  RuntimeError e(ErrorKind::PrinterError);
  e.with_subject(printer_.name).with_os_error(st.err).as_statement();
  if (!on_printer_error_ || handling_printer_error_) throw e;
  handling_printer_error_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{handling_printer_error_};
  return on_printer_error_(e);
}

}  // namespace kova
