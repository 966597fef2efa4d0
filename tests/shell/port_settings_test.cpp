// KOVAPORT.CFG beside the data directory's settings: read at start into the printer
// routing; missing, it leaves the spool files.
#include "shell/port_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "services/runtime/runtime.h"
#include "support/session/session.h"

namespace kova::shell {
namespace {

// Loads the port settings from the directory named by D_DBLOC, prints to a port and reads back the
// file the text landed in. D_DBLOC must be set before load_port_settings() runs, and the loading
// must come before the printing.
void set_dbloc(test::Session& s, const std::string& dir) {
  s.rt().vars.declare_public("D_DBLOC");
  s.rt().vars.set("D_DBLOC", Value::chr(dir));
}

// Deselects the port again before the caller reads the output file.
void print_on(test::Session& s, const char* port, const char* text) {
  s.rt().out.set_printer(port);
  s.rt().out.printer_write(text);
  s.rt().out.set_printer("");
}

TEST(PortSettingsFile, TheDataDirectoryFileRoutesThePortsOfEveryStation) {
  test::Session s;
  std::filesystem::create_directories(s.dir().file("DATA"));
  s.dir().write("DATA/KOVAPORT.CFG", "LPT2=" + s.dir().file("office.out") + "\n");
  set_dbloc(s, "DATA\\");
  load_port_settings(s.rt());
  print_on(s, "LPT2", "report");
  EXPECT_EQ(test::TempDir::read(s.dir().file("office.out")), "report");
  // Rules out a copy in the default spool file as well as the routed one.
  EXPECT_FALSE(std::filesystem::exists(s.dir().file("LPT2.PRN")));
}

// No settings file is written here, so loading must pass without an error.
TEST(PortSettingsFile, WithoutTheFileThePortsWriteTheirSpoolFiles) {
  test::Session s;
  set_dbloc(s, "");
  load_port_settings(s.rt());
  print_on(s, "LPT3", "x");
  EXPECT_EQ(test::TempDir::read(s.dir().file("LPT3.PRN")), "x");
}

}  // namespace
}  // namespace kova::shell
