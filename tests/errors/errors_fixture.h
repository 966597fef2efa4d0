// A test session with the program's error handlers installed, and what the tests of
// the errors subsystem look at: the error file and the rows of the error windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "errors/handlers.h"
#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "support/session/session.h"

namespace kova::test {

class ErrorsTest : public ::testing::Test {
 protected:
  ErrorsTest() { errors::install_error_handlers(s.rt()); }

  Runtime& rt() { return s.rt(); }
  std::string error_file() const { return TempDir::read(s.dir().file("KOVAERR.TXT")); }
  bool exists(const std::string& name) const { return std::filesystem::exists(s.dir().file(name)); }

  // Runs a procedure that must end in the break to the main loop's recovery.
  void expect_break(const std::function<void()>& procedure) { EXPECT_THROW(s.run(procedure), Break); }
  // Every key and checkpoint of the script was taken: the checks ran.
  void expect_script_done() { EXPECT_TRUE(s.script().exhausted()) << "the program stopped waiting early"; }
  // A run-time error as a service hands it over, inside the named procedure.
  void raise_in(const std::string& procedure, const RuntimeError& e) {
    expect_break([&] {
      ProcFrame f(rt(), procedure);
      (void)rt().errors.dispatch(e);
    });
  }

  // The log line as written at the session's starting moment.
  static std::string logged(const std::string& text) {
    return "Date: 03/15/24 Time: 14:05:09 ** Error: " + text + "\r\n";
  }

  Session s;
};

}  // namespace kova::test
