/*
 * Locates the driver table and the default-printer file, moves the default driver between that
 * file and the PD_ variables, and evaluates code texts into bytes. Restoring and saving both ask
 * default_printer_file for the name at the time of the call, and both put that name on a
 * RuntimeError before passing it on. code_bytes is independent of the file and answers a
 * RuntimeError from the evaluation with an empty optional.
 */
#include "printer/pdriver_files.h"

#include <algorithm>

#include "services/expr/expression.h"
#include "services/files/file_bytes.h"
#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "services/vars/savefile.h"

namespace kova::printer {

namespace {
// Seventeen short texts; anything much larger is not a default-printer file.
constexpr uint64_t kMaxDefaultPrinterFile = 64 * 1024;
}  // namespace

const std::array<std::string_view, 17>& pd_names() {
  static constexpr std::array<std::string_view, 17> names = {"PD_NAME", "PD_1",  "PD_2",  "PD_3",  "PD_4",  "PD_5",
                                                             "PD_6",    "PD_7",  "PD_8",  "PD_9",  "PD_10", "PD_11",
                                                             "PD_12",   "PD_13", "PD_14", "PD_15", "PD_16"};
  return names;
}

std::string driver_table_name(Runtime& rt) {
  return rt.files.file("\\kova\\pdriver.dbf") ? "\\kova\\pdriver.dbf" : "pdriver";
}

std::string default_printer_file(Runtime& rt) {
  return rt.files.file("\\KOVA\\PDRIVER.CFG") ? "\\KOVA\\PDRIVER.CFG" : "PDRIVER.CFG";
}

void restore_default_printer(Runtime& rt) {
  // Declared before the file is read, so the variables exist as empty texts even when the read
  // throws, and a name absent from the file stays empty.
  for (std::string_view name : pd_names()) rt.vars.declare_private(name, Value::chr(""));
  const std::string file = default_printer_file(rt);
  try {
    const std::string host = rt.host_path(file);
    std::string bytes;
    const io::Status st = files::read_file(rt.os.fs, host, bytes, kMaxDefaultPrinterFile);
    // Thrown without a subject: the handler below adds the file name.
    if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_os_error(st.err);
    // A save file can hold any variable; this one may set the driver's and no other.
    for (auto& [name, value] : savefile::decode(bytes, file)) {
      const auto& names = pd_names();
      // The comparison is exact, case included; any other variable in the file is dropped.
      if (std::find(names.begin(), names.end(), name) != names.end()) rt.vars.set(name, std::move(value));
    }
  } catch (RuntimeError& e) {
    // The bare throw passes on this same object, so the subject set here reaches the caller.
    e.with_subject(file);
    throw;
  }
}

void save_default_printer(Runtime& rt) {
  const std::string file = default_printer_file(rt);
  try {
    savefile::save(rt.os.fs, rt.host_path(file), rt.vars, "PD_*");
  } catch (RuntimeError& e) {
    e.with_subject(file);
    throw;
  }
}

std::optional<std::string> code_bytes(Runtime& rt, std::string_view code_text) {
  if (code_text.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
  // TYPE() probes without raising and without running program functions.
  const std::string type = type_of(rt.expr(), code_text);
  // Character and memo types go on to evaluation. The value is tested again below, because the
  // probe does not run program functions.
  if (type != "C" && type != "M") return std::nullopt;
  try {
    const Value v = rt.eval(code_text);
    if (!v.is_text()) return std::nullopt;
    // An empty character value is still a result, distinct from the nullopt of a text that gives
    // nothing.
    return v.text();
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

}  // namespace kova::printer
