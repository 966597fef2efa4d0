// The reports' test fixture: distinct colours, the settings saved in the current
// directory, and the bytes a port's spool file received.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "services/runtime/runtime.h"
#include "shell/settings.h"
#include "support/colours_fixture.h"
#include "support/session/session.h"

namespace kova::test {

class ReportsTest : public ::testing::Test {
 protected:
  // The session's file calls go through `io` when given.
  explicit ReportsTest(io::FileIO* io = nullptr) : s(LocalTime{2024, 3, 15, 14, 5, 9, 0}, io) {}
  void SetUp() override {
    for (const auto& [name, colour] : distinct_colours()) set_var(name, Value::chr(colour));
    shell::public_vars(s.rt());
    shell::setting_defaults(s.rt());
    shell::save_settings(s.rt(), "KOVALOG.CFG");
  }
  void set_var(const std::string& name, const Value& v) {
    s.rt().vars.declare_public(name);
    s.rt().vars.set(name, v);
  }
  std::string var_text(const std::string& name) {
    const Value* v = s.rt().vars.find(name);
    return v != nullptr && v->is_text() ? v->text() : std::string("<not text>");
  }
  // What a file of the current directory holds ("" when missing).
  std::string file(const std::string& name) const { return TempDir::read(s.dir().file(name)); }
  uint8_t colour_of(const std::string& var) const { return distinct_colour_attr(var); }
  uint8_t attr(int row, int col) { return s.rt().screen.cell(row, col).attr; }

  Session s;
};

}  // namespace kova::test
