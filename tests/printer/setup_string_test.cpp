// Codes picked in Printer Setup reach the port again ahead of every report the
// reports menu runs, and choosing Printer Setup again starts them afresh.
#include "printer_fixture.h"
#include "reports/reports.h"
#include "services/keys/key_codes.h"

namespace kova::test {
namespace {

using SetupString = PrinterTest;

TEST_F(SetupString, CodesPickedBeforeAReportAreSentAheadOfItAndPrinterSetupEmptiesThem) {
  make_default(kLaser);
  set_var("D_PORT", Value::chr("2"));
  shell::save_settings(s.rt(), "KOVALOG.CFG");
  const std::string landscape = "\x1b&l1O", bold = "\x1b(s3B";
  s.key(key::kEnter);  // Printer Setup
  s.keys("P");         // Print Landscape (Laser Only)
  s.key(key::kEnter);
  s.keys("B");  // Bold On
  s.key(key::kEnter);
  s.key(key::kEsc);
  s.keys({key::kDown, key::kDown, key::kDown});  // Config Status (the menu moved on to entry 2)
  s.key(key::kEnter);
  s.key(key::kEsc);                   // its printer-or-file question
  s.keys({key::kHome, key::kEnter});  // Printer Setup again, picking nothing
  s.key(key::kEsc);
  s.keys({key::kDown, key::kEnter});  // Shipping Log Header Reports
  s.key(key::kEsc);                   // its index choice
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { reports::reports(s.rt()); })) << s.dump();
  s.rt().out.set_printer("");
  // Sent when picked, then once more before the report; nothing before the second.
  EXPECT_EQ(file("LPT2.PRN"), landscape + bold + landscape + bold);
  EXPECT_EQ(var_text("XPSTRING"), "");
}

}  // namespace
}  // namespace kova::test
