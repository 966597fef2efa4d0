// LABELS and CFRPT: the label lines and their six-line rhythm on the port, the
// preview of the highlighted shipment, and the configuration report's lines.
#include <gtest/gtest.h>

#include "log_tables.h"
#include "reports/report_entries.h"
#include "reports_fixture.h"
#include "services/keys/key_codes.h"
#include "shell/settings.h"

namespace kova::test {
namespace {

// The printed text as lines (CR LF ends a line), trailing blanks removed.
std::vector<std::string> lines_of(const std::string& text) {
  // Splits at each CR LF and keeps whatever follows the last one as a final piece, so n line ends
  // give n + 1 pieces and an empty text gives one empty string.
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    std::string line = text.substr(start, at - start);
    // For a line of blanks only, find_last_not_of returns npos, and adding 1 wraps it to 0, so the
    // whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
    start = at + 2;
  }
  // The last piece is not trimmed, so a form feed or blanks at the very end stay visible to the
  // tests.
  out.push_back(text.substr(start));
  return out;
}

// Two shipments with opposite gaps: the first has no address lines, the second no city, state or
// ZIP. Between them they exercise each line that a label may leave out.
class Labels : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    // The tables and their indexes must exist before add_record can open them.
    make_log_tables(s.rt());
    auto c = [](const char* t) { return Value::chr(t); };
    add_record(s.rt(), data::loghead(),
               {{"LOG", c("000000001")},
                {"SHIPNAME", c("ALPHA FARMS")},
                {"SHIPCITY", c("SPRINGFIELD")},
                {"SHIPSTATE", c("IL")},
                {"SHIPZIP", c("62701")}});
    add_record(s.rt(), data::loghead(),
               {{"LOG", c("000000002")},
                {"SHIPNAME", c("BETA TOOLS")},
                {"SHIPADDR1", c("1 MAIN ST")},
                {"SHIPADDR2", c("SUITE 2")}});
  }
};

TEST_F(Labels, EachLabelIsSixLinesWithLeftOutLinesMadeUpAtTheBottom) {
  s.at_wait([&] {
    EXPECT_EQ(s.text(3, 2, 53), "Use this option to print the Customer SHIP TO address") << s.dump();
    EXPECT_EQ(s.text(9, 12, 32), std::string(32, '\xDB'));
    // The preview keeps empty lines in place.
    EXPECT_EQ(s.text(10, 12, 32),
              "\xDD"
              "ALPHA FARMS                   \xDB");
    // ALPHA FARMS has no address, so its rows 11 and 12 stay blank and the city remains on row 13.
    // On paper the same label closes the gap.
    EXPECT_EQ(s.text(11, 13, 30), std::string(30, ' '));
    EXPECT_EQ(s.text(13, 13, 30), "SPRINGFIELD, IL               ");
    EXPECT_EQ(s.text(14, 13, 30), "62701                         ");
    EXPECT_EQ(attr(10, 13), colour_of("INVERSE"));
    EXPECT_EQ(s.text(17, 2, 18), "Select Customer ->");
    EXPECT_EQ(s.text(22, 14, 12), "Enter/Return");
    EXPECT_EQ(attr(22, 14), colour_of("WBLINK"));
  });
  // Enter prints the highlighted shipment and stays in the list, so Down can move on to the second
  // and the preview follows it. Esc leaves.
  s.key(key::kEnter);
  s.key(key::kDown);
  s.at_wait([&] { EXPECT_EQ(s.text(10, 13, 10), "BETA TOOLS") << s.dump(); });
  s.key(key::kEnter);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { reports::labels(s.rt()); }));

  // Each label advances six lines, so two labels give twelve line ends and thirteen pieces: the
  // empty one before the first name, then six for each label.
  const std::vector<std::string> printed = lines_of(file("LPT1.PRN"));
  const std::vector<std::string> expected = {"",
                                             // Both address lines empty: name, city and ZIP, then three blank lines.
                                             "   ALPHA FARMS", "   SPRINGFIELD, IL", "   62701", "", "", "",
                                             // No city or state: no ", " line; the empty ZIP still prints.
                                             "   BETA TOOLS", "   1 MAIN ST", "   SUITE 2", "", "", ""};
  EXPECT_EQ(printed, expected);
  // The table must be closed and the printer back on its default name when the option returns.
  EXPECT_FALSE(s.rt().db.used(1));
  EXPECT_EQ(s.rt().out.printer_name(), "PRN");
}

TEST_F(Labels, F6SearchesTheShipToNamesAndTheFoundShipmentPrints) {
  s.key(key::function_key(6));
  s.at_wait([&] { EXPECT_NE(s.dump().find("Enter SHIPNAME:"), std::string::npos) << s.dump(); });
  s.keys("BETA");
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.text(10, 13, 10), "BETA TOOLS") << s.dump(); });
  s.key(key::kEnter);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { reports::labels(s.rt()); }));
  // Piece 0 is the empty line before the label, so the name is at index 1.
  EXPECT_EQ(lines_of(file("LPT1.PRN"))[1], "   BETA TOOLS");
}

TEST_F(Labels, AMissingTableIsToldAndNothingPrints) {
  s.rt().files.erase("LOGHEAD.DBF");
  s.at_wait(
      [&] { EXPECT_EQ(s.row_text(24), "Cannot OPEN LOGHEAD.DBF!  Being Used Exclusively or Missing!") << s.dump(); });
  s.key(key::kEsc);
  // The saved area ends at row 23, which leaves the message on row 24 out of the comparison.
  const std::string under = s.rt().screen.save(2, 0, 23, 57);
  EXPECT_FALSE(s.run([&] { reports::labels(s.rt()); }));
  EXPECT_EQ(s.rt().screen.save(2, 0, 23, 57), under);
  EXPECT_EQ(file("LPT1.PRN"), "");
}

TEST_F(Labels, EnterWithNoShipmentsPrintsNoLabel) {
  std::vector<std::string> indexes;
  for (const data::IndexSpec& ix : data::loghead().indexes) indexes.push_back(s.rt().host_path(std::string(ix.file)));
  table::UseOptions opts;
  // The indexes are opened with the table so that zap empties them too and none keeps keys of
  // removed records.
  opts.indexes = indexes;
  opts.exclusive = true;
  s.rt().db.use(s.rt().host_path("LOGHEAD.DBF"), opts);
  s.rt().db.current().zap();
  // Closed again before the run, because the table was opened for exclusive use and labels has to
  // open it itself.
  s.rt().db.close_current();
  s.key(key::kEnter);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { reports::labels(s.rt()); }));
  EXPECT_EQ(file("LPT1.PRN"), "");
}

class ConfigReport : public ReportsTest {
 protected:
  // Runs the report to its file with the given printer type and port saved, and returns the file's
  // lines. Checks that a test queues before calling this run ahead of the keys queued here.
  std::vector<std::string> print_to(const std::string& setting_print, const std::string& port) {
    set_var("D_PRINT", Value::chr(setting_print));
    set_var("D_PORT", Value::chr(port));
    set_var("D_INVLOC", Value::chr(""));
    shell::save_settings(s.rt(), "KOVALOG.CFG");
    // Changed after the save on purpose: a report that read the variable instead of the settings
    // file would show LPT3.
    set_var("D_PORT", Value::chr("3"));  // the saved settings are what the report shows
    // N chooses a file and Enter accepts the name offered, CONFIG.TXT, which is read back below.
    s.keys("N");
    s.key(key::kEnter);
    EXPECT_FALSE(s.run([&] { reports::cfrpt(s.rt()); }));
    return lines_of(file("CONFIG.TXT"));
  }
};

TEST_F(ConfigReport, EveryLineAtItsColumnAndAFormFeedAtTheEnd) {
  s.at_wait([&] {
    EXPECT_EQ(s.text(5, 2, 26), "This is Not a Report Form.") << s.dump();
    EXPECT_EQ(s.text(7, 2, 29), "Send Output to Printer? (Y/N)");
  });
  const std::vector<std::string> out = print_to("STANDARD", "2");
  // Checked with ASSERT because the indexing below, up to out[22], needs all 23 pieces.
  ASSERT_EQ(out.size(), 23u) << file("CONFIG.TXT");
  EXPECT_EQ(out[0], "");  // one row below the printer's row when it starts
  EXPECT_EQ(out[1], "            " + std::string(42, '+'));
  EXPECT_EQ(out[2], "            + KOVA SHIPPING LOG CONFIGURATION REPORT +");
  EXPECT_EQ(out[4], "   03/15/24");
  EXPECT_EQ(out[5], "   14:05:09");
  EXPECT_EQ(out[6], "");
  EXPECT_EQ(out[7], "                    Company Name: YOUR COMPANY, INC");
  EXPECT_EQ(out[13], "     Inventory Database Location:");  // an empty setting prints nothing after its label
  EXPECT_EQ(out[17], "             Report Printer Type: STANDARD PRINTER");
  EXPECT_EQ(out[18], "             Report Printer Port: LPT2");
  // The label is right-aligned: 20 blanks and the 14 characters of "Company Name: " put the value
  // at column 34.
  EXPECT_EQ(out[7].find("YOUR"), 34u);  // values line up in printer column 34
  EXPECT_EQ(out[22].substr(0, 34), "                  High Intensity: ");
  // No line end follows the last line, so the form feed is the last character of the final piece.
  EXPECT_EQ(out[22].back(), '\f');  // EJECT right after the last line
  EXPECT_EQ(s.rt().out.printer_name(), "PRN");
  EXPECT_TRUE(s.rt().out.console());
}

TEST_F(ConfigReport, ALaserPrinterAndEscPressedAheadAbandons) {
  EXPECT_EQ(print_to("LASER", "1")[17], "             Report Printer Type: LASER PRINTER");
  // Removes the first run's report; otherwise its text would still be there when the abandoned run
  // is checked.
  s.rt().files.erase("CONFIG.TXT");
  s.keys("N");
  s.key(key::kEnter);
  s.key(key::kEsc);  // waiting when the report would start
  EXPECT_FALSE(s.run([&] { reports::cfrpt(s.rt()); }));
  EXPECT_EQ(file("CONFIG.TXT"), "");
  EXPECT_EQ(s.rt().out.printer_name(), "PRN");
}

}  // namespace
}  // namespace kova::test
