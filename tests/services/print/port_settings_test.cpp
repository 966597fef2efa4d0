// The data directory's port settings: how their text is read, and how they route a
// port under the environment's settings, failures included.
#include <gtest/gtest.h>

#include "print_fixture.h"
#include "services/print/output.h"
#include "services/print/printer_route.h"

namespace kova::test {
namespace {

// One text covers the reading rules at once. Names match in either case and with or without a
// KOVA_ prefix, CRLF and LF endings mix, blanks around the equals sign go, and the last line needs
// no line end.
TEST(PortSettingsText, NamesValuesCommentsAndLinesThatAreSkipped) {
  const print::PortSettings got = print::parse_port_settings(
      "# ports for every station\r\n"
      "LPT1 = |lp -d office\r\n"
      "kova_lpt2=spool/second.prn\n"
      "  ; an old line\n"
      "LPT4=|rm -rf /\n"
      "PRN\n"
      "prn=LPT3.OUT\n"
      "LPT3=\n"
      "LPT1=|lp -d front");
  // The later LPT1 line replaces the earlier one. LPT3 stays with an empty value, while LPT4,
  // which is no accepted port, and the bare PRN line without an equals sign leave no entry.
  const print::PortSettings want = {
      {"LPT1", "|lp -d front"}, {"LPT2", "spool/second.prn"}, {"LPT3", ""}, {"PRN", "LPT3.OUT"}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(print::parse_port_settings("").empty());
}

class SharedPorts : public PrintFixture, public ::testing::Test {
 protected:
  SharedPorts() {
    out.set_console(false);
    out.set_print(true);
    out.set_printer_patience_ms(1000);
  }
};

TEST_F(SharedPorts, APortFollowsTheDataDirectorySettingUnlessTheEnvironmentNamesIt) {
  env["KOVA_LPT2"] = dir.file("from-env.out");
  out.set_shared_port_settings({{"LPT1", "shared1.out"}, {"LPT2", "shared2.out"}, {"PRN", ""}});
  // The empty name selects the standard printer, so its job is labelled PRN. It runs last and adds
  // to the file the LPT1 job already wrote, hence LPT1PRN.
  for (const char* port : {"LPT1", "LPT2", "LPT3", ""}) {
    out.set_printer(port);
    out.qqout({C(port[0] ? port : "PRN")});
  }
  out.set_printer("");
  EXPECT_EQ(file("shared1.out"), "LPT1PRN");  // PRN set empty goes where LPT1 goes
  EXPECT_EQ(file("from-env.out"), "LPT2");
  EXPECT_EQ(file("shared2.out"), "");
  EXPECT_EQ(file("LPT3.PRN"), "LPT3");
}

TEST_F(SharedPorts, ThePortInUseIsRoutedAgainAtOnce) {
  out.set_printer("LPT1");
  // LPT1 is already selected and is not named again, so only this call can move the output from
  // the spool file to now.out.
  out.set_shared_port_settings({{"LPT1", "now.out"}});
  out.qqout({C("codes")});
  out.set_printer("");
  EXPECT_EQ(file("now.out"), "codes");
  EXPECT_EQ(file("LPT1.PRN"), "");
}

TEST_F(SharedPorts, AFailingQueueCommandGoesToThePrinterErrorAndCanBeRedirected) {
  // The command exits with status 3 without reading its input. The handler redirects before
  // answering Retry, so the job that failed is delivered to KEPT.TXT with a single error.
  out.set_shared_port_settings({{"LPT1", "|exit 3"}});
  answer_printer_errors([this](int) {
    out.set_printer("KEPT.TXT");
    return PrinterAnswer::Retry;
  });
  out.set_printer("LPT1");
  out.qqout({C("JOB")});
  out.set_printer("");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].kind(), ErrorKind::PrinterError);
  EXPECT_EQ(file("KEPT.TXT"), "JOB");
}

}  // namespace
}  // namespace kova::test
