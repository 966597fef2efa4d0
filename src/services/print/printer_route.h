// What SET PRINTER TO names: a port (LPT1 to LPT3, PRN or nothing for the standard
// printer) that host settings route to a file or a command, or a print file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "services/files/dos_names.h"
#include "services/print/printer_sink.h"

namespace kova::print {

struct PrinterRoute {
  std::string name;  // "LPT1", "PRN", or the print file's name with its extension
  bool is_port = false;
  std::unique_ptr<PrinterSink> sink;
};

// The port a SET PRINTER TO text names ("lpt2", "LPT2:", "prn"; the empty text is
// "PRN"), or "" when it names a file.
std::string port_name(std::string_view text);

// A print file's name: trimmed, with ".PRN" added when its last part has no extension.
std::string print_file_name(std::string_view text);

// Port settings kept for a whole data directory ("KOVAPORT.CFG"): port name ("LPT1",
// "LPT2", "LPT3", "PRN") to a value of the same kind as KOVA_LPT1.
using PortSettings = std::map<std::string, std::string, std::less<>>;

// Reads a port-settings text: one "PORT=value" per line ("LPT2=|lp -d office"); the
// names may be written as the environment's (KOVA_LPT2) and in any case. Blank lines,
// lines starting with '#' or ';', lines without '=' and other names are skipped.
PortSettings parse_port_settings(std::string_view text);

// What routing looks at: DOS names, the port settings of the environment and of the
// data directory (the environment wins), and the clock on which a stalled command is
// timed.
struct RouteContext {
  const files::DosNames& names;
  const files::EnvLookup& env;
  Clock& clock;
  int64_t stall_ms = kPipeStallMs;
  const PortSettings* shared = nullptr;
};

// Routes the printer. A port follows the setting KOVA_<port> ("/host/path" or
// "|command" for a pipe through /bin/sh), else the data directory's setting of that
// port; without either it writes the spool file <port>.PRN in the current directory. PRN without KOVA_PRN goes where
// LPT1 goes. Only settings can name a command: a print file named "|..." is refused.
PrinterRoute route_printer(std::string_view text, const RouteContext& ctx);

}  // namespace kova::print
