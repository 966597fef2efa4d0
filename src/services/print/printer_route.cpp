// Routing SET PRINTER TO onto host files and commands.
#include "services/print/printer_route.h"

#include <cctype>
#include <cerrno>

#include "services/value/text.h"

namespace kova::print {

namespace {

// Characters no DOS file name holds; a name with them is not a file at all.
bool impossible_file_name(std::string_view name) { return name.find_first_of("|<>*?\"") != std::string_view::npos; }

std::unique_ptr<PrinterSink> file_sink_for(std::string_view dos_name, bool append, const files::DosNames& names) {
  files::HostName host;
  io::Status st = names.resolve(dos_name, host);
  // A name that cannot be resolved does not throw here. The error travels in the sink and comes up
  // at a write, where Output can ask the operator.
  if (!st.ok()) return make_failed_sink(st.err);
  return make_file_sink(host.path, append);
}

std::unique_ptr<PrinterSink> port_sink(const std::string& port, const RouteContext& ctx) {
  std::optional<std::string> setting = ctx.env ? ctx.env("KOVA_" + port) : std::nullopt;
  // A setting of nothing but blanks counts as absent, so it does not hide the one of the data
  // directory.
  if ((!setting || text::trim(*setting, " \t").empty()) && ctx.shared != nullptr) {
    auto it = ctx.shared->find(port);
    if (it != ctx.shared->end()) setting = it->second;
  }
  // This is a view into setting, which must not change from here on; the sinks below get copies of
  // their own.
  std::string_view value = setting ? text::trim(*setting, " \t") : std::string_view();
  // The recursion is one level deep, as LPT1 never takes this branch. The route keeps the name
  // PRN, which route_printer has already set.
  if (value.empty() && port == "PRN") return port_sink("LPT1", ctx);
  // Spool files are appended to, so one job follows another; a print file named by the program
  // starts empty instead.
  if (value.empty()) return file_sink_for(port + ".PRN", true, ctx.names);
  if (value.front() == '|') {
    std::string_view command = text::trim(value.substr(1), " \t");
    // A bar with no command after it becomes a failing destination and does not fall back to the
    // spool file.
    if (command.empty()) return make_failed_sink(EINVAL);
    return make_pipe_sink(std::string(command), ctx.clock, ctx.stall_ms);
  }
  std::string path(value);
  // A relative path hangs on the program's current directory: "out/a.prn" under "/data" gives
  // "/data/out/a.prn".
  if (path.front() != '/') path = ctx.names.current_dir() + "/" + path;
  return make_file_sink(std::move(path), true);
}

}  // namespace

std::string port_name(std::string_view text) {
  std::string name = text::upper(text::trim(text, " \t"));
  // One colon is dropped, so "LPT2:" is a port and ":" alone means PRN. "LPT4" matches nothing and
  // is routed as a print file.
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name.empty() || name == "PRN") return "PRN";
  if (name == "LPT1" || name == "LPT2" || name == "LPT3") return name;
  return {};
}

std::string print_file_name(std::string_view text) {
  std::string name(text::trim(text, " \t"));
  // The dot is looked for after the last separator only: "C:\OLD.DIR\JOB" becomes
  // "C:\OLD.DIR\JOB.PRN", while "JOB.TXT" stays as it is.
  size_t last_sep = name.find_last_of("\\/:");
  size_t base = last_sep == std::string::npos ? 0 : last_sep + 1;
  if (name.find('.', base) == std::string::npos) name += ".PRN";
  return name;
}

PortSettings parse_port_settings(std::string_view text) {
  PortSettings out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Only the view moves on, so line stays valid. A last line without a line feed takes all that
    // is left, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The carriage return is trimmed as well, so files with CR LF line ends read the same.
    line = text::trim(line, " \t\r");
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    // The first '=' divides the line, so a value may hold more of them, as in "LPT1=|lp -o
    // media=a4".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string name = text::upper(text::trim(line.substr(0, eq), " \t"));
    if (name.rfind("KOVA_", 0) == 0) name.erase(0, 5);
    if (name != "LPT1" && name != "LPT2" && name != "LPT3" && name != "PRN") continue;
    // A later line for the same port replaces the earlier one. "LPT2=" stores an empty value,
    // which port_sink treats like no setting.
    out[name] = std::string(text::trim(line.substr(eq + 1), " \t"));
  }
  return out;
}

PrinterRoute route_printer(std::string_view text, const RouteContext& ctx) {
  PrinterRoute route;
  std::string port = port_name(text);
  if (!port.empty()) {
    route.name = port;
    route.is_port = true;
    route.sink = port_sink(port, ctx);
    return route;
  }
  route.name = print_file_name(text);
  // The test sees the finished name: "|lp" arrives as "|lp.PRN" and gets a sink that fails with
  // EINVAL, so no text of the program reaches make_pipe_sink.
  if (impossible_file_name(route.name)) {
    route.sink = make_failed_sink(EINVAL);
  } else {
    route.sink = file_sink_for(route.name, false, ctx.names);
  }
  return route;
}

}  // namespace kova::print
