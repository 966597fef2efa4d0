// The printer side of Output: routing, the position on the paper, and delivery with
// the operator's retry, ignore or redirect when the destination fails.
#include "services/print/output.h"

#include <string.h>

#include <cstring>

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
  deliver(bytes);
}

namespace {

size_t count_of(std::string_view bytes, char c) {
  size_t n = 0;
  const char* at = bytes.data();
  const char* end = at + bytes.size();
  while ((at = static_cast<const char*>(std::memchr(at, c, static_cast<size_t>(end - at)))) != nullptr) {
    ++n;
    ++at;
  }
  return n;
}

const char* last_of(std::string_view bytes, char c) {
  return bytes.empty() ? nullptr : static_cast<const char*>(::memrchr(bytes.data(), c, bytes.size()));
}

}  // namespace

// The paper position follows the bytes as a printer takes them: a form feed starts
// the page again, a line feed moves down a row, a carriage return goes back to the
// first column, a backspace one column left (never past the first), anything else one
// column right. A report hands over 64 KB at a time, so the bytes are scanned for the
// few that matter rather than taken one by one.
void Output::track_printer(std::string_view bytes) {
  if (const char* ff = last_of(bytes, '\f')) {
    prow_ = pcol_ = 0;
    bytes.remove_prefix(static_cast<size_t>(ff - bytes.data()) + 1);
  }
  const size_t feeds = count_of(bytes, '\n');
  prow_ += static_cast<int>(feeds);
  size_t tail_feeds = feeds;
  if (const char* cr = last_of(bytes, '\r')) {
    pcol_ = 0;
    bytes.remove_prefix(static_cast<size_t>(cr - bytes.data()) + 1);
    tail_feeds = count_of(bytes, '\n');
  }
  if (std::memchr(bytes.data(), '\b', bytes.size()) == nullptr) {
    pcol_ += static_cast<int>(bytes.size() - tail_feeds);
    return;
  }
  for (unsigned char b : bytes) {
    if (b == '\b') {
      if (pcol_ > 0) --pcol_;
    } else if (b != '\n') {
      ++pcol_;
    }
  }
}

void Output::deliver(std::string_view bytes) {
  if (!printer_.sink) printer_ = print::route_printer("", routing_);
  io::Status st = printer_.sink->write(bytes);
  if (st.ok()) return;
  std::string pending = printer_.sink->unsent_after_failure(bytes);
  for (;;) {
    if (ask_printer_error(st) == PrinterAnswer::Ignore) return;
    if (!printer_.sink) printer_ = print::route_printer("", routing_);
    st = printer_.sink->write(pending);
    if (st.ok()) return;
    pending = printer_.sink->unsent_after_failure(pending);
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
    if (ask_printer_error(st) == PrinterAnswer::Retry) deliver(pending);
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
