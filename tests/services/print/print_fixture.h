// A temporary current directory with an Output on it: screen, DOS names, port settings
// that a test can change, and a printer-error handler that records its calls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "services/files/clock.h"
#include "services/files/dos_names.h"
#include "services/files/posix_io.h"
#include "services/print/output.h"
#include "services/screen/screen.h"
#include "support/temp_dir.h"

namespace kova::test {

class PrintFixture {
 public:
  PrintFixture()
      : fs_(io::make_posix_io()),
        names_(
            *fs_, [this](std::string_view n) { return lookup(n); }, dir.path()),
        out(
            screen, *fs_, names_, [this](std::string_view n) { return lookup(n); }, clock) {}

  std::optional<std::string> lookup(std::string_view name) const {
    auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  }

  std::string file(const std::string& name) const { return TempDir::read(dir.file(name)); }

  // Answers every printer error with `answer` (which may redirect first) and keeps
  // the errors seen.
  void answer_printer_errors(std::function<PrinterAnswer(int call)> answer) {
    out.set_printer_error_handler([this, answer](const RuntimeError& e) {
      errors.push_back(e);
      return answer(static_cast<int>(errors.size()));
    });
  }

  TempDir dir;
  std::map<std::string, std::string> env;
  Screen screen;
  VirtualClock clock{{2024, 3, 15, 14, 5, 9, 0}};

 private:
  std::unique_ptr<io::FileIO> fs_;
  files::DosNames names_;

 public:
  Output out;
  std::vector<RuntimeError> errors;
};

inline Value C(const char* s) { return Value::chr(s); }

}  // namespace kova::test
