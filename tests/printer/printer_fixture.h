// The printer screens' test fixture: distinct colours, the settings file, the seeded
// driver table and default-printer file of a first run, and a driver made default.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/allhere_tables.h"
#include "printer/pdriver_files.h"
#include "services/runtime/runtime.h"
#include "services/vars/savefile.h"
#include "shell/settings.h"
#include "support/colours_fixture.h"
#include "support/session/session.h"

namespace kova::test {

// Seeded record numbers of the driver table.
inline constexpr int kEpson = 1, kLaser = 2;

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, colour] : distinct_colours()) set_var(name, Value::chr(colour));
    shell::public_vars(s.rt());
    shell::setting_defaults(s.rt());
    shell::save_settings(s.rt(), "KOVALOG.CFG");
    ProcFrame seeding(s.rt(), "ALLHERE");
    data::make_printer_selection(s.rt());
    data::make_printer_drivers(s.rt());
  }
  void set_var(const std::string& name, const Value& v) {
    s.rt().vars.declare_public(name);
    s.rt().vars.set(name, v);
  }
  std::string var_text(const std::string& name) {
    const Value* v = s.rt().vars.find(name);
    return v != nullptr && v->is_text() ? v->text() : std::string("<not text>");
  }
  std::string file(const std::string& name) const { return TempDir::read(s.dir().file(name)); }
  uint8_t colour_of(const std::string& var) const { return distinct_colour_attr(var); }
  uint8_t attr(int row, int col) { return s.rt().screen.cell(row, col).attr; }

  // The default-printer file as the program reads it back: name -> value.
  std::map<std::string, std::string> default_printer() const {
    std::map<std::string, std::string> out;
    for (auto& [name, value] : savefile::decode(file("PDRIVER.CFG"), "PDRIVER.CFG"))
      out[name] = value.is_text() ? value.text() : "<not text>";
    return out;
  }
  // Writes PDRIVER.CFG with the given codes (PD_NAME and PD_1 ... PD_16; missing ones
  // empty), as Enter in the driver browser does.
  void write_default_printer(const std::map<std::string, std::string>& codes) {
    std::vector<savefile::Entry> entries;
    for (std::string_view name : printer::pd_names()) {
      auto it = codes.find(std::string(name));
      entries.emplace_back(std::string(name), Value::chr(it == codes.end() ? "" : it->second));
    }
    s.dir().write("PDRIVER.CFG", savefile::encode(entries));
  }
  // The seeded record n of the driver table made the default.
  void make_default(int record) {
    table::Workspace& ws = s.rt().db;
    ws.select(30);
    s.use("PDRIVER.DBF");
    ws.current().go_to(static_cast<uint32_t>(record));
    std::map<std::string, std::string> codes;
    for (size_t i = 0; i < printer::pd_names().size(); ++i) {
      std::string v = ws.current().table().get(static_cast<int>(i)).text();
      v.erase(v.find_last_not_of(' ') + 1);
      codes[std::string(printer::pd_names()[i])] = v;
    }
    ws.close_current();
    ws.select(1);
    write_default_printer(codes);
  }

  Session s;
};

}  // namespace kova::test
