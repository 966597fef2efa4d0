// The console, printer and alternate streams: ?, ??, @ ... SAY to the printer, EJECT,
// PROW/PCOL, SET CONSOLE/PRINT/DEVICE/PRINTER/ALTERNATE and TYPE.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/dos_names.h"
#include "services/files/io.h"
#include "services/print/printer_route.h"
#include "services/screen/screen.h"
#include "services/value/error.h"
#include "services/value/error_system.h"

namespace kova {

// The operator's answer to the printer error. Redirecting the output to a file is
// set_printer(file) from inside the handler followed by Retry; Break and Quit are
// thrown by the handler itself.
enum class PrinterAnswer { Retry, Ignore };
using PrinterErrorHandler = std::function<PrinterAnswer(const RuntimeError&)>;

// The printer error through the program's error handler: Retry or a logical true
// substitute retries, any other substitute drops the output; a handler that gives up
// (or none at all) lets the error through to the caller.
PrinterErrorHandler printer_errors_via(ErrorSystem& errors);

class Output {
 public:
  // The screen takes the console side; `fs` and `names` find files for TYPE and the
  // alternate file; `env` holds the port settings (KOVA_LPT1 ...); a printer command
  // that stalls is timed on `clock`.
  Output(Screen& screen, io::FileIO& fs, const files::DosNames& names, files::EnvLookup env, Clock& clock);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void set_printer_error_handler(PrinterErrorHandler handler) { on_printer_error_ = std::move(handler); }

  // --- switches ----------------------------------------------------------------------
  void set_console(bool on) { console_ = on; }  // SET CONSOLE
  bool console() const { return console_; }
  void set_print(bool on) { print_ = on; }  // SET PRINT
  bool print() const { return print_; }
  void set_device_print(bool on) { device_print_ = on; }  // SET DEVICE TO PRINT / SCREEN
  bool device_print() const { return device_print_; }
  void set_alternate(bool on) { alternate_on_ = on; }  // SET ALTERNATE ON / OFF
  bool alternate() const { return alternate_on_; }

  // SET PRINTER TO: ends the job on the current destination (a failing one raises the
  // printer error) and routes to a port or a print file; "" is the standard printer.
  // The new paper starts at PROW() = PCOL() = 0, unless this is the printer-error
  // handler redirecting the job, which then goes on at its place.
  void set_printer(std::string_view name);
  // The port settings of the data directory, under those of the environment. A port
  // in use is routed again at once; the job it had is ended first.
  void set_shared_port_settings(print::PortSettings settings);
  // How long a printer command may take nothing of its job before it counts as failed
  // (30 seconds unless changed); applies from the next SET PRINTER TO.
  void set_printer_patience_ms(int64_t ms) { routing_.stall_ms = ms; }
  // "PRN", "LPT2" or the print file's name.
  const std::string& printer_name() const { return printer_.name; }

  // SET ALTERNATE TO name [ADDITIVE]: ".TXT" added when the name has no extension;
  // the file is created afresh unless additive. An empty name closes the file. A file
  // that cannot be opened raises the open error.
  void set_alternate_file(std::string_view name, bool additive = false);
  const std::string& alternate_name() const { return alternate_name_; }

  // --- statements --------------------------------------------------------------------
  // ? values: a new line (CR LF), then the values separated by one blank.
  void qout(const std::vector<Value>& values);
  // ?? values: the same at the current position.
  void qqout(const std::vector<Value>& values);
  // @ row,col SAY value [PICTURE p]: on the screen, or with SET DEVICE TO PRINT on the
  // printer at that place: a row above the current one ejects the page first, lower
  // rows are reached with CR LF, a column to the left with CR, then blanks.
  void say(int row, int col, const Value& value, std::string_view picture = {});
  // EJECT: a form feed; PROW() and PCOL() back to 0.
  void eject();
  int prow() const { return prow_; }
  int pcol() const { return pcol_; }
  // SETPRC(row, col): where the printer is taken to be, without sending anything.
  void setprc(int row, int col);

  // TYPE name [TO PRINT]: the file's bytes, up to its end or a Ctrl-Z, to the console
  // (when on), the alternate file (when on) and the printer (TO PRINT or SET PRINT ON).
  // A missing or unreadable file raises the open error.
  void type_file(std::string_view name, bool to_print);

  // Sends bytes to the printer as one statement (printer codes, report lines).
  void printer_write(std::string_view bytes);

 private:
  void to_streams(std::string_view text);
  void to_alternate(std::string_view text);
  void track_printer(std::string_view bytes);
  void deliver(std::string_view bytes);
  void close_printer();
  PrinterAnswer ask_printer_error(const io::Status& st);

  Screen& screen_;
  io::FileIO& fs_;
  const files::DosNames& names_;
  files::EnvLookup env_;
  print::PortSettings shared_ports_;
  print::RouteContext routing_;
  PrinterErrorHandler on_printer_error_;
  bool handling_printer_error_ = false;

  bool console_ = true;
  bool print_ = false;
  bool device_print_ = false;
  bool alternate_on_ = false;

  print::PrinterRoute printer_;
  int prow_ = 0, pcol_ = 0;

  std::unique_ptr<print::PrinterSink> alternate_;
  std::string alternate_name_;
};

}  // namespace kova
