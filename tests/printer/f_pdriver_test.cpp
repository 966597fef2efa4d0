// The driver browser of "Change Default Printer": the first-run jump into it, making
// a driver the default, adding, editing, deleting and recalling drivers.
#include "printer/f_pdriver.h"

#include <filesystem>

#include "printer/fempedit5.h"
#include "printer/pdriver.h"
#include "printer_fixture.h"
#include "services/keys/key_codes.h"
#include "support/other_station_fixture.h"

namespace kova::test {
namespace {

using DriverBrowser = PrinterTest;
using key::kCtrlN;
using key::kCtrlU;
using key::kCtrlY;
using key::kF2;

TEST_F(DriverBrowser, AFirstRunJumpsIntoTheBrowserAndEnterMakesTheDriverTheDefault) {
  // No default printer is made here, and that is what sends the program straight to the browser.
  // The tests that call make_default have to get there with C and Enter.
  s.at_wait([&] {
    EXPECT_EQ(s.text(23, 0, 68), " Esc (Exit)   Enter/Return (Make Default)   F2 (Edit)   Ctrl N (Add)") << s.dump();
    EXPECT_EQ(attr(23, 0), colour_of("INVERSE1"));
    EXPECT_EQ(s.text(9, 5, 54), "Current Default Printer is set to: NO Printer Selected");
    EXPECT_EQ(attr(9, 40), colour_of("WBLINK"));
    EXPECT_EQ(s.rt().screen.cell(8, 1).ch, 199);
    EXPECT_EQ(s.rt().screen.cell(10, 78).ch, 182);
    EXPECT_NE(s.row_text(11).find("NAME"), std::string::npos);
    EXPECT_NE(s.row_text(13).find("Epson & Compatibles"), std::string::npos);
  });
  s.key(key::kEnter);  // on the Epson record
  // Enter changes the default but stays in the browser; the sentence on row 9 now ends with the
  // driver's name from column 40.
  s.at_wait([&] { EXPECT_EQ(s.text(9, 40, 30), "Epson & Compatibles           ") << s.dump(); });
  // The first Esc goes back to the screen that shows the default on row 21, and the second one
  // ends that screen.
  s.key(key::kEsc);
  s.at_wait([&] {
    EXPECT_EQ(s.text(21, 5, 30), "Epson & Compatibles           ") << s.dump();
    EXPECT_EQ(s.text(24, 0, 11), " Esc (Exit)");
  });
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  const auto saved = default_printer();
  // One entry for each field of a driver record: the name and sixteen codes, PD_1 to PD_16.
  EXPECT_EQ(saved.size(), 17u);
  EXPECT_EQ(saved.at("PD_NAME"), "Epson & Compatibles");
  EXPECT_EQ(saved.at("PD_1"), "CHR(10)");
  EXPECT_EQ(saved.at("PD_3"), "CHR(27)+CHR(15)");
  EXPECT_EQ(saved.at("PD_10"), "CHR(27)+CHR(64)");
  // An unused code is still written, as an empty string; at() would throw if the entry were left
  // out.
  EXPECT_EQ(saved.at("PD_16"), "");
  // The browser has to close its table in area 8 and give back the area that was selected before.
  EXPECT_FALSE(s.rt().db.used(8));
  EXPECT_EQ(s.rt().db.selected(), 1);
}

TEST_F(DriverBrowser, EnterOnAnEmptyDriverTableMakesNoDefault) {
  make_default(kEpson);
  table::UseOptions alone;
  // Zapping removes the records for good and needs the table opened exclusively. It is closed
  // again afterwards so that the browser can open it itself.
  alone.exclusive = true;
  s.rt().db.use(s.rt().host_path("PDRIVER.DBF"), alone);
  s.rt().db.current().zap();
  s.rt().db.close_current();
  s.keys("C");
  s.key(key::kEnter);
  // The Enter under test, pressed in a browser that has no record to take a driver from.
  s.key(key::kEnter);
  s.at_wait([&] { EXPECT_EQ(s.text(9, 40, 30), "Epson & Compatibles           ") << s.dump(); });
  s.key(key::kEsc);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  EXPECT_EQ(default_printer().at("PD_NAME"), "Epson & Compatibles");
}

TEST_F(DriverBrowser, CtrlNAddsABlankDriverAndOpensItInTheEditorWhereEscKeepsItBlank) {
  make_default(kEpson);
  s.keys("C");
  s.key(key::kEnter);
  s.key(kCtrlN);
  s.at_wait([&] {
    EXPECT_EQ(s.text(1, 13, 54), "[ EDIT PRINTER DRIVER SETUP CODES - FULL SCREEN EDIT ]") << s.dump();
    EXPECT_EQ(attr(1, 13), colour_of("INVERSE2"));
    EXPECT_EQ(s.text(24, 0, 52), " Press   Esc  to Abort,  PgUp/PgDn  to Save and Exit");
    EXPECT_EQ(attr(24, 9), colour_of("YELLOW"));
    EXPECT_EQ(attr(24, 25), colour_of("YELLOW"));
    EXPECT_EQ(s.text(2, 5, 12), "NAME:       ");
    EXPECT_EQ(s.text(18, 5, 12), "RUN_CMD:    ");
    EXPECT_EQ(s.text(2, 18, 20), std::string(20, ' '));
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 18);
  });
  // Typed into the name field and then dropped by the first Esc. The three Escs leave the editor,
  // the browser and the outer screen in turn.
  s.keys("Nobody");
  s.key(key::kEsc);
  s.key(key::kEsc);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  s.use("PDRIVER.DBF");
  // The blank record is added before the editor opens, so abandoning the edit does not take it
  // away: four drivers have become five.
  EXPECT_EQ(s.rt().db.current().lastrec(), 5u);
  s.rt().db.current().go_to(5);
  EXPECT_EQ(s.rt().eval("NAME").text(), std::string(30, ' '));
}

TEST_F(DriverBrowser, F2EditsTheRecordAndPgDnStoresIt) {
  make_default(kEpson);
  s.keys("C");
  s.key(key::kEnter);
  s.key(kF2);  // on the Epson record
  // Ctrl-Y clears the old text; otherwise the end of the longer "Epson & Compatibles" would remain
  // behind the new name.
  s.key(kCtrlY);
  s.keys("Epson FX-80");
  s.key(key::kDown);
  s.key(kCtrlY);
  s.keys("CHR(13)+CHR(10)");
  // PgDn stores the record from whichever field the cursor is in, here the second one.
  s.key(key::kPgDn);
  s.at_wait([&] { EXPECT_NE(s.row_text(13).find("Epson FX-80"), std::string::npos) << s.dump(); });
  // Makes the driver the default after the edit, so the saved settings must hold the new name and
  // first code, while the second code, which was not edited, stays as it was.
  s.key(key::kEnter);
  s.key(key::kEsc);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  EXPECT_EQ(default_printer().at("PD_NAME"), "Epson FX-80");
  EXPECT_EQ(default_printer().at("PD_1"), "CHR(13)+CHR(10)");
  EXPECT_EQ(default_printer().at("PD_2"), "CHR(27)+CHR(18)");
}

TEST_F(DriverBrowser, CtrlUDeletesAndRecallsAndADeletedDriverCanStillBeTheDefault) {
  make_default(kEpson);
  s.keys("C");
  s.key(key::kEnter);
  s.key(key::kDown);  // the laser record
  // The same key deletes and recalls. Three presses in all mark the record, unmark it and mark it
  // again, so it is deleted when Enter makes it the default.
  s.key(kCtrlU);
  s.at_wait([&] { EXPECT_EQ(s.text(24, 28, 9), "<DELETED>") << s.dump(); });
  s.key(kCtrlU);
  s.at_wait([&] { EXPECT_EQ(s.text(24, 28, 9), "         ") << s.dump(); });
  s.key(kCtrlU);
  s.key(key::kEnter);
  s.key(key::kEsc);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); }));
  EXPECT_EQ(default_printer().at("PD_NAME"), "HP Laser & Compatibles");
  EXPECT_EQ(default_printer().at("PD_8"), "CHR(27)+CHR(38)+CHR(108)+CHR(49)+CHR(79)");
  s.use("PDRIVER.DBF");
  s.rt().db.current().go_to(2);
  // Deleting only marks the record: it keeps its number and its fields can still be read.
  EXPECT_TRUE(s.rt().db.current().deleted());
  // The lock was let go: another station can take it.
  OtherStation other(s);
  ASSERT_TRUE(other.ws.use(s.dir().file("PDRIVER.DBF")));
  other.ws.current().go_to(2);
  EXPECT_TRUE(other.ws.current().lock());
}

TEST_F(DriverBrowser, ATableHeldExclusivelyElsewhereSoundsTheToneAndEndsTheScreen) {
  make_default(kEpson);
  OtherStation other(s);
  table::UseOptions exclusive;
  // While another station holds the table this way, no other open can succeed, not even a shared
  // one.
  exclusive.exclusive = true;
  ASSERT_TRUE(other.ws.use(s.dir().file("PDRIVER.DBF"), exclusive));
  s.keys("C");
  // No Esc is queued after this: the refused open has to end the screen without waiting for a key.
  s.key(key::kEnter);
  // Taken before the run, so the comparison afterwards shows that the early end puts back the
  // whole screen.
  const std::string before = s.rt().screen.save();
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); })) << s.dump();
  EXPECT_EQ(s.tones().recent().back().frequency, 2323);
  EXPECT_EQ(s.rt().screen.save(), before);
  // The early return must also leave this key binding in place.
  EXPECT_TRUE(s.rt().keys.is_bound(281));
  EXPECT_FALSE(s.rt().db.used(8));
}

TEST(Fempedit5, OnlyCharacterFieldsAndTheSecondColumnFromTheTwentySecond) {
  Session s;
  std::vector<FieldSpec> fields;
  Session::Row row;
  for (int i = 1; i <= 24; ++i) {
    // The third field is numeric and the others are characters, each 4 wide.
    fields.push_back({i == 3 ? "QTY" : "F" + std::to_string(i), i == 3 ? 'N' : 'C', 4, 0});
    row.push_back(i == 3 ? Value::num(7) : Value::chr("v" + std::to_string(i)));
  }
  s.make_table("WIDE.DBF", fields, {row});
  s.use("WIDE.DBF");
  s.at_wait([&] {
    EXPECT_EQ(s.text(3, 5, 17), "F2:          v2  ") << s.dump();
    // The numeric field still uses up its row. Field i stands on row i + 1 up to F21 on row 22,
    // and from F22 on in the second column on row i - 20, so F24 is on row 4.
    EXPECT_EQ(s.text(4, 5, 12), std::string(12, ' '));  // QTY is not edited
    EXPECT_EQ(s.text(22, 5, 17), "F21:         v21 ");
    EXPECT_EQ(s.text(2, 45, 17), "F22:         v22 ");
    EXPECT_EQ(s.text(4, 45, 17), "F24:         v24 ");
  });
  // Four characters fill F1 completely, so nothing of its old value is left and no Ctrl-Y is
  // needed.
  s.keys("new1");
  s.key(key::kPgDn);
  EXPECT_FALSE(s.run([&] { printer::fempedit5(s.rt()); }));
  s.rt().db.current().go_to(1);
  EXPECT_EQ(s.rt().eval("F1").text(), "new1");
  EXPECT_EQ(s.rt().eval("QTY").number(), 7);
}

}  // namespace
}  // namespace kova::test

namespace kova::test {
namespace {

// A suite installed under \KOVA\ keeps its drivers there: the browser opens that
// table and Enter saves that directory's PDRIVER.CFG, not one beside the program.
TEST(DriverPlaces, TheKovaDirectoryIsLookedUpFirst) {
  Session s;  // drive C:, and so "\", is the session's directory
  const std::string root = s.dir().path();
  std::filesystem::create_directories(root + "/KOVA");
  s.dir().write("KOVA/MENU.BAT", "@echo off\r\n");
  {
    // The frame lasts only for this block, so the seeding runs under that procedure name and the
    // browser below does not.
    ProcFrame seeding(s.rt(), "ALLHERE");
    data::make_printer_selection(s.rt());
    data::make_printer_drivers(s.rt());
  }
  // The rest relies on the seeding having put the table in the KOVA directory, so the test stops
  // here if it did not.
  ASSERT_TRUE(std::filesystem::exists(root + "/KOVA/PDRIVER.DBF"));
  // The names are compared letter for letter, the table's in lower case and the settings file's in
  // upper case, though both belong to the one directory KOVA on disk.
  EXPECT_EQ(printer::driver_table_name(s.rt()), "\\kova\\pdriver.dbf");
  EXPECT_EQ(printer::default_printer_file(s.rt()), "\\KOVA\\PDRIVER.CFG");
  s.key(key::kDown);  // first run: into the browser; the laser record
  s.key(key::kEnter);
  s.key(key::kEsc);
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { printer::pdriver(s.rt()); })) << s.dump();
  std::map<std::string, std::string> saved;
  for (auto& [name, value] : savefile::decode(TempDir::read(root + "/KOVA/PDRIVER.CFG"), "PDRIVER.CFG"))
    saved[name] = value.text();
  EXPECT_EQ(saved.at("PD_NAME"), "HP Laser & Compatibles");
  EXPECT_FALSE(std::filesystem::exists(s.dir().file("PDRIVER.CFG")));
}

}  // namespace
}  // namespace kova::test
