/*
 * Answers questions about files for the screens, working from DOS names that the runtime matches
 * or resolves to host paths. Size, date and existence come from the runtime's file lookup; the
 * table signature is read straight from the file. A file that cannot be opened for its signature
 * just gives false, whereas a missing or non-text THEDB raises an error.
 */
#include "shell/helpers_files.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "services/value/text.h"
#include "shell/helpers.h"

namespace kova::shell {

namespace {

// The first byte of a file, or nothing when it cannot be opened or is empty.
std::optional<uint8_t> first_byte(Runtime& rt, std::string_view dos_name) {
  files::HostName host;
  if (!rt.names.resolve(dos_name, host).ok()) return std::nullopt;
  io::Handle h = io::kNoHandle;
  if (!rt.os.fs.open(host.path, io::kRead, h).ok()) return std::nullopt;
  uint8_t byte = 0;
  size_t got = 0;
  // Reading an empty file may succeed with no bytes, so got is checked too; the handle is closed
  // before either result is returned.
  const bool read = rt.os.fs.read_at(h, &byte, 1, 0, got).ok() && got == 1;
  rt.os.fs.close(h);
  if (!read) return std::nullopt;
  return byte;
}

}  // namespace

uint64_t filesz(Runtime& rt, std::string_view mask) {
  std::optional<files::DirMatch> m = rt.files.first_match(mask);
  return m ? m->size : kNoFileSize;
}

DayNumber fil_date(Runtime& rt, std::string_view mask) { return rt.files.file_date(mask); }

bool okfile(Runtime& rt) {
  const Value* thedb = rt.vars.find("THEDB");
  if (!thedb) throw RuntimeError(ErrorKind::UndefinedIdentifier).with_subject("THEDB");
  if (!thedb->is_text()) throw RuntimeError(ErrorKind::TypeMismatch, "THEDB", {*thedb});
  const std::string name = text::upper_alltrim(thedb->text());
  if (name.empty()) return false;
  return rt.files.file(name) || rt.files.file(name + ".DBF");
}

bool isdbf(Runtime& rt, std::string_view table_name) {
  std::string name = alltrim(table_name);
  if (name.empty()) return false;
  // The suffix is sought in any case: orders.dbf stays as it is, orders becomes orders.DBF.
  if (text::upper(name).find(".DBF") == std::string::npos) name += ".DBF";
  std::optional<uint8_t> b = first_byte(rt, name);
  return b && (*b == 3 || *b == 131 || *b == 57 || *b == 58);
}

}  // namespace kova::shell
