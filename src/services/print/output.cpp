// The console, printer and alternate streams: the statements and their routing.
#include "services/print/output.h"

#include <algorithm>
#include <cerrno>

#include "services/value/picture.h"

namespace kova {

namespace {

// Further than this no placement moves the printer in one statement: a runaway row
// or column must not turn into gigabytes of line feeds.
constexpr int kFarthestPlace = 32767;

// An empty list gives an empty text, so a ? without values sends just the CR LF that qout puts in
// front.
std::string joined(const std::vector<Value>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ' ';
    text += picture::display(values[i]);
  }
  return text;
}

std::string with_default_extension(std::string_view name, std::string_view ext) {
  std::string out(name);
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // Only a dot in the last part counts as an extension: " C:\A.B\REPORT " becomes
  // "C:\A.B\REPORT.TXT" in spite of the dot in the directory. An empty name stays empty, which
  // set_alternate_file takes as the order to close.
  size_t last_sep = out.find_last_of("\\/:");
  size_t base = last_sep == std::string::npos ? 0 : last_sep + 1;
  if (!out.empty() && out.find('.', base) == std::string::npos) out += ext;
  return out;
}

RuntimeError open_error(std::string_view name, int err) {
  RuntimeError e(ErrorKind::OpenError);
  e.with_subject(std::string(name)).with_os_error(err).as_statement();
  return e;
}

}  // namespace

PrinterErrorHandler printer_errors_via(ErrorSystem& errors) {
  // The handler holds a reference to the error system, which must therefore outlive it.
  return [&errors](const RuntimeError& e) {
    ErrorOutcome o = errors.dispatch(e);
    if (o.kind == ErrorOutcome::Retry) return PrinterAnswer::Retry;
    if (o.kind == ErrorOutcome::Substitute) {
      // The value is tested for being logical before its truth is asked; a number or a text drops
      // the output.
      return o.value.is_logic() && o.value.truth() ? PrinterAnswer::Retry : PrinterAnswer::Ignore;
    }
    throw e;
  };
}

// routing_ refers to the member env_, not to the parameter, which is gone when the constructor
// returns. Such references into the object itself are also a reason why Output cannot be copied.
Output::Output(Screen& screen, io::FileIO& fs, const files::DosNames& names, files::EnvLookup env, Clock& clock)
    : screen_(screen), fs_(fs), names_(names), env_(std::move(env)), routing_{names_, env_, clock} {
  printer_ = print::route_printer("", routing_);
}

Output::~Output() {
  // Leaving: whatever the printer and the alternate file still hold is finished
  // without asking anyone.
  if (printer_.sink) printer_.sink->abandon();
  if (alternate_) alternate_->abandon();
}

void Output::set_alternate_file(std::string_view name, bool additive) {
  // The old file is closed before the new name is looked at, so if the new one cannot be opened no
  // alternate file is left.
  if (alternate_) {
    alternate_->finish();
    alternate_.reset();
    alternate_name_.clear();
  }
  std::string dos_name = with_default_extension(name, ".TXT");
  if (dos_name.empty()) return;
  files::HostName host;
  io::Status st = names_.resolve(dos_name, host);
  if (!st.ok()) throw open_error(dos_name, st.err);
  auto sink = print::make_file_sink(host.path, additive);
  // The empty write makes an unusable file fail in this statement and not at some later output.
  // The sink becomes alternate_ only after it has passed.
  st = sink->write({});
  if (!st.ok()) throw open_error(dos_name, st.err);
  alternate_ = std::move(sink);
  alternate_name_ = dos_name;
}

void Output::qout(const std::vector<Value>& values) { to_streams("\r\n" + joined(values)); }

void Output::qqout(const std::vector<Value>& values) { to_streams(joined(values)); }

// The streams are served in this order, and an error thrown by one keeps the text from those after
// it.
void Output::to_streams(std::string_view text) {
  if (console_) screen_.console_write(text);
  if (alternate_on_) to_alternate(text);
  if (print_) printer_write(text);
}

void Output::to_alternate(std::string_view text) {
  // SET ALTERNATE ON without a file is allowed; the text is simply dropped.
  if (!alternate_) return;
  io::Status st = alternate_->write(text);
  if (!st.ok()) throw open_error(alternate_name_, st.err);
}

void Output::say(int row, int col, const Value& value, std::string_view pic) {
  if (!device_print_) {
    screen_.say(row, col, value, pic);
    return;
  }
  row = std::clamp(row, 0, kFarthestPlace);
  col = std::clamp(col, 0, kFarthestPlace);
  std::string bytes;
  // The movement is worked out on copies, because printer_write moves prow_ and pcol_ itself from
  // the bytes it is given; changing them here would count everything twice.
  int at_row = prow_, at_col = pcol_;
  // From row 10, column 5, a SAY at 2,3 sends a form feed, two CR LF and three blanks before the
  // value.
  if (row < at_row) {
    bytes += '\f';
    at_row = at_col = 0;
  }
  if (row > at_row) {
    for (; at_row < row; ++at_row) bytes += "\r\n";
    at_col = 0;
  }
  // This happens only when the row stays the same, since the steps above leave at_col at 0. From
  // column 20 to column 5 the line is returned to its start and five blanks follow.
  if (col < at_col) {
    bytes += '\r';
    at_col = 0;
  }
  // at_col is never above col by now, so the difference cannot be negative when it becomes a
  // size_t.
  bytes.append(static_cast<size_t>(col - at_col), ' ');
  bytes += pic.empty() ? picture::display(value, true) : picture::transform(value, pic);
  // Movement and text go as one write, so that the operator's answer to a printer error covers the
  // whole statement.
  printer_write(bytes);
}

void Output::eject() { printer_write("\f"); }

void Output::setprc(int row, int col) {
  // Negative values become 0, which keeps the position valid for the differences say computes from
  // it.
  prow_ = std::max(row, 0);
  pcol_ = std::max(col, 0);
}

void Output::type_file(std::string_view name, bool to_print) {
  files::HostName host;
  io::Status st = names_.resolve(name, host);
  // A name that resolves without an existing file is turned into ENOENT here, so that all failures
  // up to the open leave through the one throw below.
  if (st.ok() && !host.found) st = io::Status{ENOENT};
  io::Handle h = io::kNoHandle;
  if (st.ok()) st = fs_.open(host.path, io::kRead, h);
  if (!st.ok()) throw open_error(name, st.err);
  // Made only once the open has succeeded, it closes the handle on every way out, including an
  // error thrown by one of the streams.
  struct Closer {
    io::FileIO& fs;
    io::Handle h;
    ~Closer() { fs.close(h); }
  } closer{fs_, h};

  bool printing = to_print || print_;
  char piece[512];
  uint64_t offset = 0;
  for (;;) {
    size_t got = 0;
    st = fs_.read_at(h, piece, sizeof piece, offset, got);
    if (!st.ok()) throw open_error(name, st.err);
    std::string_view bytes(piece, got);
    size_t eof_mark = bytes.find('\x1a');
    // The Ctrl-Z itself is cut off too; what stands before it in this piece is still sent.
    if (eof_mark != std::string_view::npos) bytes = bytes.substr(0, eof_mark);
    if (console_) screen_.console_write(bytes);
    if (alternate_on_) to_alternate(bytes);
    // An empty piece is held back because even a write of nothing reaches the printer's sink and
    // could raise a printer error.
    if (printing && !bytes.empty()) printer_write(bytes);
    // A short piece marks the end. A file of 1200 bytes is read as 512, 512 and 176; one of
    // exactly 1024 needs a third read that brings 0 bytes.
    if (eof_mark != std::string_view::npos || got < sizeof piece) break;
    offset += got;
  }
}

}  // namespace kova
