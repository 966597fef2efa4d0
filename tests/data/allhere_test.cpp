/*
 * Runs allhere() in a session directory of its own and checks what a start leaves there: tables,
 * sample records, indexes, settings, printer files, report forms and the batch file. A test starts
 * from the shell, prepares settings or files if it needs them, calls allhere() directly or through
 * run(), and reads the results back from disk or through a work area. The number allhere() returns
 * is the count of index groups it rebuilt. Some tests wrap the table opener or the FCINDEX
 * function to watch the work while it goes on. Later runs in one test build on the files,
 * variables and clock that the earlier ones left.
 */
#include "data/allhere.h"
#include "data/shipped_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "data/allhere_support.h"
#include "data/allhere_tables.h"
#include "data/cindex.h"
#include "data/data_fixture.h"
#include "data/layouts.h"
#include "services/table/index_check.h"
#include "services/table/structure.h"
#include "services/value/date.h"
#include "services/vars/savefile.h"
#include "support/other_station_fixture.h"

namespace kova::data {
namespace {

using test::field_at;
using test::padded;
namespace fs = std::filesystem;

// The constructor starts the shell but does not call allhere(), so a test can save settings or
// create directories before the first run.
class Allhere : public ::testing::Test {
 protected:
  Allhere() : s(test::host_today()) { test::start_shell(s.rt()); }

  // The defaults are handed in on every call, yet a value already saved in KOVALOG.CFG outlives
  // them, which the D_NAME check of a second run relies on.
  int run(bool rebuild_all = false) {
    AllhereOptions o;
    o.rebuild_all = rebuild_all;
    o.setting_defaults = test::first_run_defaults;
    return allhere(s.rt(), o);
  }
  // Changes a setting in the current directory's settings file, as the
  // configuration screens would.
  void save_setting(const std::string& name, const Value& v) {
    s.rt().vars.set(name, v);
    // The mask writes the whole D_* set, not just the one variable, so the other settings must
    // already be in memory. A test that saves before its first run therefore calls
    // first_run_defaults() beforehand.
    save_vars(s.rt(), "KOVALOG.CFG", "D_*");
  }
  std::vector<std::string> files_ending(const std::string& dir, const std::string& ext) {
    std::vector<std::string> out;
    // The walk goes into subdirectories, so a work file left under DATA is found too. The ending
    // is compared with its dot and in exact case.
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.path().extension() == ext) out.push_back(e.path().string());
    return out;
  }
  // Decodes the file on disk instead of asking the variables in memory, so it proves what was
  // really saved. A name the file does not hold gives a default Value.
  Value saved(const std::string& file, const std::string& name) {
    for (const auto& [n, v] : savefile::decode(test::TempDir::read(s.dir().file(file)), file))
      if (n == name) return v;
    return {};
  }
  static uint16_t record_length_on_disk(const std::string& bytes) {
    // The length is stored low byte first: 465 is D1 01, and 0xD1 + 0x01 * 256 = 209 + 256. The
    // casts to uint8_t keep a byte such as D1 from turning negative where char is signed.
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[10]) | (static_cast<uint8_t>(bytes[11]) << 8));
  }
  // Counts by exact frequency. The tests ask for 2323, the refusal tone, of which each failing
  // group adds one.
  size_t tones_of(double frequency) {
    const auto& r = s.tones().recent();
    return static_cast<size_t>(
        std::count_if(r.begin(), r.end(), [&](const ToneRecord& t) { return t.frequency == frequency; }));
  }

  test::Session s;
};

TEST_F(Allhere, FirstRunCreatesEveryTableWithExactlyItsLayout) {
  EXPECT_EQ(run(), 5);  // the three point-of-sale groups have no tables
  for (const TableLayout* layout : created_tables()) {
    const std::string name(layout->file);
    SCOPED_TRACE(name);
    ASSERT_TRUE(s.rt().files.file(name));
    // The length is taken from the raw header bytes before the table is opened, so an error shared
    // by the code that writes tables and the code that reads them could not hide here.
    EXPECT_EQ(record_length_on_disk(test::TempDir::read(s.dir().file(name))), record_length(*layout));
    s.use(name);
    const auto& fields = s.rt().db.current().table().fields();
    // This must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(fields.size(), layout->fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(fields[i].name, layout->fields[i].name);
      EXPECT_EQ(fields[i].type, layout->fields[i].type);
      EXPECT_EQ(fields[i].len, layout->fields[i].len);
      EXPECT_EQ(fields[i].dec, layout->fields[i].dec);
    }
    s.rt().db.close_current();
  }
  // The record lengths the sibling programs rely on.
  EXPECT_EQ(record_length(loghead()), 465);
  EXPECT_EQ(record_length(logdet()), 146);
  EXPECT_EQ(record_length(shippers()), 212);
  EXPECT_EQ(record_length(customer()), 505);
  EXPECT_EQ(record_length(inv()), 298);
  EXPECT_EQ(record_length(pdriver()), 811);
  // No work file may outlive the run, in any directory, and work area 1 must be free again for the
  // caller.
  EXPECT_TRUE(files_ending(s.dir().path(), ".$$$").empty());
  EXPECT_FALSE(s.rt().db.used(1));
}

TEST_F(Allhere, FirstRunWritesTheSampleRecords) {
  run();
  Runtime& rt = s.rt();
  // Taken from the session's clock, so the expected day follows the date the session was started
  // with.
  const DayNumber today = date::from_ymd(s.clock().now().year, s.clock().now().month, s.clock().now().day);

  s.use("CUSTOMER.DBF");
  EXPECT_EQ(rt.db.current().lastrec(), 1u);
  EXPECT_EQ(field_at(rt, 1, "CUSTOMER").number(), 999999);
  // A character field reads back at its full width, so the expected text is padded: these 18
  // characters are followed by 12 blanks.
  EXPECT_EQ(field_at(rt, 1, "NAME").text(), padded("YOUR COMPANY, INC.", 30));
  EXPECT_DOUBLE_EQ(field_at(rt, 1, "TAXRATE").number(), 0.0625);
  EXPECT_EQ(field_at(rt, 1, "DATE").day(), today);
  EXPECT_TRUE(field_at(rt, 1, "ACTIVE").truth());
  EXPECT_EQ(field_at(rt, 1, "SHIPPER").text(), padded("US MAIL", 20));

  s.use("INV.DBF");
  EXPECT_EQ(field_at(rt, 1, "ITEM").text(), padded("JAR-1", 12));
  EXPECT_DOUBLE_EQ(field_at(rt, 1, "PRICE").number(), 149.99);
  EXPECT_DOUBLE_EQ(field_at(rt, 1, "COST").number(), 99.5);
  EXPECT_TRUE(field_at(rt, 1, "TAXABLE").truth());

  s.use("LOGHEAD.DBF");
  EXPECT_EQ(field_at(rt, 1, "LOG").text(), padded("123456789", 12));
  EXPECT_EQ(field_at(rt, 1, "COMMENT").text(), padded("Example of a KOVA Shipping Log Record", 50));
  EXPECT_EQ(field_at(rt, 1, "TIME").text(), "10:00:00");
  EXPECT_DOUBLE_EQ(field_at(rt, 1, "PAID").number(), 112.99);
  EXPECT_TRUE(field_at(rt, 1, "SC").truth());

  s.use("LOGDET.DBF");
  EXPECT_EQ(field_at(rt, 1, "DESC2").text(), padded("(Chipped on bottom)", 30));
  EXPECT_DOUBLE_EQ(field_at(rt, 1, "COST").number(), 5.8);
  EXPECT_FALSE(field_at(rt, 1, "TAXABLE").truth());

  s.use("SHIPPERS.DBF");
  EXPECT_EQ(field_at(rt, 1, "SHIPPER").text(), padded("UPS", 20));
  EXPECT_EQ(field_at(rt, 1, "NAME").text(), padded("United Parcel Post", 30));

  s.use("PDRIVER.DBF");
  // Stops the test when records are missing, since the checks below go to records 1 to 4 by
  // number.
  ASSERT_EQ(rt.db.current().lastrec(), 4u);
  const char* names[] = {"Epson & Compatibles", "HP Laser & Compatibles", "Star Micro Gemini", "Okidata"};
  for (uint32_t r = 1; r <= 4; ++r) {
    EXPECT_EQ(field_at(rt, r, "NAME").text(), padded(names[r - 1], 30));
    EXPECT_EQ(field_at(rt, r, "LINEFEED").text(), padded("CHR(10)", 30));
  }
  // Printer codes are kept as the text of an expression, not as control bytes: this one is 40
  // characters long, padded to 50.
  EXPECT_EQ(field_at(rt, 2, "PORTRAIT").text(), padded("CHR(27)+CHR(38)+CHR(108)+CHR(49)+CHR(79)", 50));
  EXPECT_EQ(field_at(rt, 3, "NORMAL").text(), padded("CHR(27)+CHR(42)+CHR(49)", 50));
  EXPECT_EQ(field_at(rt, 4, "SPEC_STR1").text(), padded("CHR(27)+CHR(24)", 50));
  EXPECT_EQ(field_at(rt, 1, "PORTRAIT").text(), padded("", 50));
  EXPECT_EQ(field_at(rt, 4, "RESET").text(), padded("CHR(24)", 50));
}

TEST_F(Allhere, FirstRunSavesSettingsAndPrinterSelectionWritesBatchFileAndQueuesKey3) {
  run();
  // Reading a key takes it from the queue, so the 0 that follows shows that '3' was the only one.
  EXPECT_EQ(s.rt().keys.inkey(), '3');
  EXPECT_EQ(s.rt().keys.inkey(), 0);

  EXPECT_TRUE(saved("KOVALOG.CFG", "D_VISUAL").truth());
  EXPECT_EQ(saved("KOVALOG.CFG", "D_SHIPPER").text(), "UPS");
  EXPECT_EQ(saved("KOVALOG.CFG", "D_DBLOC").text(), "");

  const auto selection = savefile::decode(test::TempDir::read(s.dir().file("PDRIVER.CFG")), "PDRIVER.CFG");
  // PD_NAME and PD_1 to PD_16 make the 17 variables.
  ASSERT_EQ(selection.size(), 17u);
  EXPECT_EQ(saved("PDRIVER.CFG", "PD_NAME").text(), "NO Printer Selected");
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(saved("PDRIVER.CFG", "PD_" + std::to_string(i)).text(), "") << i;

  EXPECT_EQ(test::TempDir::read(s.dir().file("KOVAL.BAT")), "SET KOVALOG_ENV=F55;E0\r\nKOVALOG %1 %2 %3 %4\r\n");

  // The point-of-sale groups fail, each with the refusal tone.
  EXPECT_EQ(tones_of(2323), 3u);

  // A later start queues nothing and leaves the files as they are.
  save_setting("D_NAME", Value::chr("ACME"));
  // The contents are changed so that a second writing would show; with the first run's text still
  // in place, a rewrite would go unnoticed.
  s.rt().files.memowrit("KOVAL.BAT", "EDITED\r\n");
  run();
  EXPECT_EQ(s.rt().keys.inkey(), 0);
  EXPECT_EQ(saved("KOVALOG.CFG", "D_NAME").text(), "ACME");
  EXPECT_EQ(test::TempDir::read(s.dir().file("KOVAL.BAT")), "EDITED\r\n");
}

TEST_F(Allhere, TheReportFormsArePutHereWhenAbsentAndNeverOverwritten) {
  run();
  for (const ShippedForm& form : shipped_forms()) {
    SCOPED_TRACE(std::string(form.name));
    EXPECT_EQ(test::TempDir::read(s.dir().file(std::string(form.name))), form.bytes);
  }
  // One form is altered and another erased before a single run, so it has to keep the first and
  // restore the second.
  s.rt().files.memowrit("LOGHEAD.FRM", "MINE");
  s.rt().files.erase("LOGDET.FRM");
  run();
  EXPECT_EQ(test::TempDir::read(s.dir().file("LOGHEAD.FRM")), "MINE");
  // This relies on LOGDET.FRM being the second entry of shipped_forms().
  EXPECT_EQ(test::TempDir::read(s.dir().file("LOGDET.FRM")), shipped_forms()[1].bytes);
}

TEST_F(Allhere, PrinterFilesGoToKovaWhenItsMenuExists) {
  fs::create_directory(s.dir().file("KOVA"));
  // The file's contents are of no use as a menu; its presence is what sends the printer files to
  // \KOVA\.
  s.dir().write("KOVA/MENU.BAT", "x");
  run();
  EXPECT_TRUE(s.rt().files.file("\\KOVA\\PDRIVER.CFG"));
  EXPECT_TRUE(s.rt().files.file("\\KOVA\\PDRIVER.DBF"));
  EXPECT_FALSE(s.rt().files.file("PDRIVER.CFG"));
  EXPECT_FALSE(s.rt().files.file("PDRIVER.DBF"));
}

// Both ways of building give files whose keys are the plain keys and whose entries
// match a rebuild from the table.
class AllhereIndexes : public Allhere, public ::testing::WithParamInterface<bool> {};

TEST_P(AllhereIndexes, EveryIndexIsBuiltWithItsPlainKeyAndMatchesItsTable) {
  // The parameter stands for D_VISUAL. True leaves the first-run default in force; false has to be
  // saved before the run, or the indexes would already have been built the visual way.
  if (!GetParam()) {
    test::first_run_defaults(s.rt());
    save_setting("D_VISUAL", Value::logic(false));
  }
  run();
  for (const TableLayout* layout : created_tables()) {
    if (layout->indexes.empty()) continue;
    SCOPED_TRACE(std::string(layout->file));
    s.use(std::string(layout->file));
    for (const IndexSpec& ix : layout->indexes) {
      const std::string path = s.dir().file(std::string(ix.file));
      EXPECT_EQ(table::check_index(s.rt().db, 1, path), std::vector<std::string>{}) << ix.file;
      s.rt().db.current().set_index({path});
      // Both keys are brought to upper case, so a difference in spelling between the layout and
      // the index file does not count, only a different expression.
      std::string key = s.rt().db.current().index_key(1), want(ix.key);
      std::transform(key.begin(), key.end(), key.begin(), ::toupper);
      std::transform(want.begin(), want.end(), want.begin(), ::toupper);
      EXPECT_EQ(key, want) << ix.file;
    }
    s.rt().db.close_current();
  }
}

INSTANTIATE_TEST_SUITE_P(VisualAndPlain, AllhereIndexes, ::testing::Bool());

TEST_F(Allhere, GroupsAreRebuiltInOrderWithTheirMessagesOnTablesHeldExclusively) {
  Runtime& rt = s.rt();
  std::vector<std::string> opened, messages;
  AllhereOptions o;
  o.setting_defaults = test::first_run_defaults;
  o.open_table = [&](Runtime& r, std::string_view name, int attempts) {
    opened.emplace_back(name);
    // Row 24 is read at the moment the table is opened, which proves that the message comes before
    // the open. On a blank row find_last_not_of() gives npos, and npos + 1 wraps to 0, so the text
    // recorded is empty.
    const std::string row = s.screen_text(24, 0, 80);
    messages.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    return open_for_rebuild(r, name, attempts);
  };
  int building = 0, shared = 0;
  register_cindex_functions(rt);
  // The function is looked up before its name is taken over; looked up afterwards, the wrapper
  // would find and call itself.
  auto inner = rt.funcs.find("FCINDEX");
  rt.funcs.add_program("FCINDEX", [&, inner](ExprContext& ctx, std::span<const Value> args) {
    ++building;
    if (rt.db.current().table().shared()) ++shared;
    return inner->body(ctx, args);
  });
  EXPECT_EQ(allhere(rt, o), 5);
  // Eight tables are asked for though only five groups succeed: invoice, DETAIL and SHIPPER belong
  // to the point-of-sale groups, whose tables do not exist.
  EXPECT_EQ(opened, (std::vector<std::string>{"LOGHEAD", "LOGDET", "invoice", "DETAIL", "SHIPPER", "shippers",
                                              "CUSTOMER", "INV"}));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Making/Reindexing the LOGHEAD (LOGHEAD.DBF) Indexes",
                          "Making/Reindexing the LOG Detail (LOGDET.DBF) Indexes",
                          "Making/Reindexing the Invoice (INVOICE.DBF) Indexes",
                          "Making/Reindexing the Invoice Detail (DETAIL.DBF) Indexes",
                          "Making/Reindexing the SHIPPER Database (SHIPPER.DBF) Indexes",
                          "Making/Reindexing the shippers Database (shippers.DBF) Indexes",
                          "Making/Reindexing the Customers (CUSTOMER.DBF) Indexes",
                          "Making/Reindexing the Inventory (INV.DBF) Indexes",
                      }));
  // Without this the check on `shared` would also pass if the wrapper had never been called.
  EXPECT_GT(building, 0);
  EXPECT_EQ(shared, 0) << "an index is rebuilt only while no other station has its table";
}

// A long rebuild shows on the terminal while it works, with no key awaited: the
// group's message as it starts, then the box with a bar that grows. Each record of
// the build takes a millisecond here, so the terminal's pace has frames to draw.
TEST_F(Allhere, LongRebuildShowsItsMessageBoxAndGrowingBarOnTheTerminal) {
  ASSERT_EQ(run(), 5);
  Runtime& rt = s.rt();
  rt.db.select(1);
  s.use("LOGDET.DBF");
  // With the sample record from the first run these make the 601 that the box must show.
  for (int i = 0; i < 600; ++i) {
    ASSERT_TRUE(rt.db.current().append_blank());
    rt.db.current().replace("LOG", Value::chr(std::to_string(100000 + i)));
  }
  rt.db.close_current();
  // One missing index makes its group the only one due, hence the result of 1 below.
  fs::remove(s.dir().file("LOGDET.NTX"));

  register_cindex_functions(rt);
  auto inner = rt.funcs.find("FCINDEX");
  rt.funcs.add_program("FCINDEX", [&, inner](ExprContext& ctx, std::span<const Value> args) {
    s.clock().advance_ms(1);
    return inner->body(ctx, args);
  });
  std::vector<std::string> bars;  // the bar of each frame drawn while LOGDET.NTX is built
  bool message_shown = true;
  s.terminal().on_frame([&] {
    // Frames are also drawn outside this build, so only those whose box names LOGDET.NTX are
    // looked at.
    if (s.text(11, 39, 10) != "LOGDET.NTX") return;
    EXPECT_EQ(s.text(10, 20, 29), "    Database Name: LOGDET.DBF");
    EXPECT_EQ(s.text(12, 20, 22), "Number of Records: 601");
    // Once a frame lacks the message the flag stays false, so one check after the run speaks for
    // all the frames.
    message_shown = message_shown && s.row_text(24) == "Making/Reindexing the LOG Detail (LOGDET.DBF) Indexes";
    bars.push_back(s.text(14, 21, 50));
  });
  std::vector<std::string> messages;  // what the terminal shows as each group opens its table
  AllhereOptions o;
  o.setting_defaults = test::first_run_defaults;
  o.open_table = [&](Runtime& r, std::string_view name, int attempts) {
    messages.push_back(s.row_text(24));
    return open_for_rebuild(r, name, attempts);
  };
  EXPECT_EQ(allhere(rt, o), 1);
  ASSERT_FALSE(messages.empty());  // the point-of-sale groups follow, and fail
  EXPECT_EQ(messages.front(), "Making/Reindexing the LOG Detail (LOGDET.DBF) Indexes");
  ASSERT_GE(bars.size(), 5u) << "600 ms of work at one frame each " << Terminal::kFrameMs << " ms";
  EXPECT_TRUE(message_shown);
  // Frames are compared by their number of filled blocks. Equal neighbours are allowed, since a
  // frame may come before the bar has gained a block.
  EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), '\xDB') < std::count(b.begin(), b.end(), '\xDB');
  }));
  const auto blocks = [](const std::string& bar) { return std::count(bar.begin(), bar.end(), '\xDB'); };
  // Sorted order alone would accept a bar that never moves, so the middle frame must have more
  // blocks than the first, and fewer than the full 50 columns.
  EXPECT_GT(blocks(bars[bars.size() / 2]), blocks(bars.front()));
  EXPECT_LT(blocks(bars[bars.size() / 2]), 50);
}

// Without visual indexing the build draws nothing: its message is on the terminal
// before the work starts.
TEST_F(Allhere, RebuildWithoutBarShowsItsMessageBeforeTheWork) {
  ASSERT_EQ(run(), 5);
  save_setting("D_VISUAL", Value::logic(false));
  fs::remove(s.dir().file("CUSTZIP.NTX"));
  std::string shown;
  AllhereOptions o;
  o.setting_defaults = test::first_run_defaults;
  o.open_table = [&](Runtime& r, std::string_view name, int attempts) {
    // Each open overwrites the text, so the last one counts. The point-of-sale groups come before
    // the customers, and the inventory is not due, which leaves the customer message here.
    shown = s.row_text(24);
    return open_for_rebuild(r, name, attempts);
  };
  EXPECT_EQ(allhere(s.rt(), o), 1);
  EXPECT_EQ(shown, "Making/Reindexing the Customers (CUSTOMER.DBF) Indexes");
}

TEST_F(Allhere, RebuildsOnlyForMissingWatchedFilesOrOnTheNextDay) {
  ASSERT_EQ(run(), 5);
  EXPECT_EQ(run(), 0);

  // LOGINVC is built with its group but not watched.
  fs::remove(s.dir().file("LOGINVC.NTX"));
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(s.rt().files.file("LOGINVC.NTX"));
  fs::remove(s.dir().file("LOGNAME.NTX"));
  EXPECT_EQ(run(), 1);
  // A group is rebuilt as a whole: the missing LOGNAME sets it off, and the unwatched LOGINVC
  // comes back with it.
  EXPECT_TRUE(s.rt().files.file("LOGINVC.NTX"));

  // These 86,400,000 ms are one whole day, so the date changes whatever the hour the session
  // began.
  s.clock().advance_ms(24LL * 3600 * 1000);
  EXPECT_EQ(run(), 5);
  EXPECT_EQ(run(true), 5) << "an argument rebuilds whatever the dates";

  // With D_AINDEX off a new day no longer causes a rebuild, but a missing watched index still
  // does.
  save_setting("D_AINDEX", Value::logic(false));
  s.clock().advance_ms(24LL * 3600 * 1000);
  EXPECT_EQ(run(), 0);
  fs::remove(s.dir().file("CUSTZIP.NTX"));
  EXPECT_EQ(run(), 1);
}

TEST_F(Allhere, TableInUseElsewhereFailsItsGroupAfterThreeAttempts) {
  run();
  Runtime& rt = s.rt();
  // The inventory is held in area 2, which leaves area 1 to the run. The last check makes sure the
  // run did not close the holder's table.
  rt.db.select(2);
  s.use("INV.DBF", "HELD");
  rt.db.select(1);
  const int64_t before = s.clock().ticks_ms();
  // Drops the tones of the first run, which would otherwise be counted with those of the second.
  s.rt().tone.log().clear();
  // Its failure is held on the terminal for a moment; the missing point-of-sale
  // tables' failures are not waited on.
  std::vector<std::string> held;
  s.at_wait([&] { held.push_back(s.row_text(24)); });
  EXPECT_EQ(run(true), 4);
  EXPECT_EQ(held, std::vector<std::string>{"Cannot Reindex the Inventory (INV.DBF) Indexes!  Being Used Exclusively!"});
  EXPECT_EQ(s.screen_text(24, 0, 80),
            padded("Cannot Reindex the Inventory (INV.DBF) Indexes!  Being Used Exclusively!", 80));
  EXPECT_EQ(tones_of(2323), 4u);                   // three point-of-sale groups and the inventory
  EXPECT_GE(s.clock().ticks_ms() - before, 4000);  // two waits between three attempts
  EXPECT_TRUE(rt.db.used(2));
}

TEST_F(Allhere, LogTablesGoToTheirDirectoryAndWorkFilesStayHere) {
  fs::create_directory(s.dir().file("DATA"));
  test::first_run_defaults(s.rt());
  // The backslash at the end is needed because file names are joined straight on: "\DATA\" +
  // "LOGHEAD.DBF".
  save_setting("D_DBLOC", Value::chr("\\DATA\\"));
  AllhereOptions o;
  o.setting_defaults = test::first_run_defaults;
  EXPECT_EQ(allhere(s.rt(), o), 5);
  for (const char* f :
       {"LOGHEAD.DBF", "LOGDET.DBF", "SHIPPERS.DBF", "LOGHEAD.NTX", "LOGINVC.NTX", "SHIPNM.NTX", "KOVALOG.CFG"})
    EXPECT_TRUE(s.rt().files.file(std::string("\\DATA\\") + f)) << f;
  for (const char* f : {"LOGHEAD.DBF", "LOGDET.DBF", "SHIPPERS.DBF"}) EXPECT_FALSE(s.rt().files.file(f)) << f;
  EXPECT_TRUE(s.rt().files.file("CUSTOMER.DBF"));
  EXPECT_TRUE(s.rt().files.file("INV.DBF"));
  EXPECT_TRUE(files_ending(s.dir().path(), ".$$$").empty());
}

TEST_F(Allhere, TableThatCannotBeCreatedGoesToTheHandlerAndTheRestGoesOn) {
  test::first_run_defaults(s.rt());
  // This directory is never created, so making the customer table there must fail.
  save_setting("D_CUSLOC", Value::chr("\\NOWHERE\\"));
  std::vector<ErrorKind> seen;
  std::string message;
  s.rt().errors.set_handler([&](const RuntimeError& e) {
    seen.push_back(e.kind());
    // The row is read inside the handler, while it still shows the step that failed; later
    // messages replace it.
    message = s.screen_text(24, 0, 80);
    // Answering with a substitute value lets the run go on to the remaining tables instead of
    // ending at the first error.
    return ErrorOutcome::substitute(Value::logic(false));
  });
  EXPECT_EQ(run(), 4);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], ErrorKind::OpenError);
  EXPECT_EQ(message, padded("Making the CUSTOMER.DBF", 80));
  EXPECT_FALSE(s.rt().files.file("\\NOWHERE\\CUSTOMER.DBF"));
  EXPECT_TRUE(s.rt().files.file("INV.DBF"));
  EXPECT_TRUE(files_ending(s.dir().path(), ".$$$").empty());
  EXPECT_EQ(tones_of(2323), 4u);  // the customer group has no table
}

// Two first runs at the same moment: the other station holds the inventory's work
// table while it makes that table. This one waits for it and, meeting it still held,
// fails that table alone; the other station's work table is left in place for it.
TEST_F(Allhere, WorkTableOfAnotherStationIsWaitedForAndNeverErased) {
  test::OtherStation other(s);
  ASSERT_TRUE(table::create_structure_table(other.ws, s.dir().file("INV.$$$"), true));
  std::vector<std::string> failed;
  s.rt().errors.set_handler([&](const RuntimeError& e) {
    failed.push_back(e.subject());
    return ErrorOutcome::substitute(Value::logic(false));
  });
  const int64_t before = s.clock().ticks_ms();
  run();
  EXPECT_GE(s.clock().ticks_ms() - before, 4000);
  ASSERT_EQ(failed.size(), 1u);
  // The subject may carry a path before the file name, so the name is searched for and not
  // compared as a whole.
  EXPECT_NE(failed[0].find("INV.$$$"), std::string::npos) << failed[0];
  EXPECT_TRUE(fs::exists(s.dir().file("INV.$$$")));
  // The other station's table must still be open and hold no records, which shows that this run
  // wrote nothing into it.
  EXPECT_EQ(other.ws.current().lastrec(), 0u);
  EXPECT_FALSE(s.rt().files.file("INV.DBF"));
  for (const char* made : {"CUSTOMER.DBF", "LOGHEAD.DBF", "LOGDET.DBF", "SHIPPERS.DBF"})
    EXPECT_TRUE(s.rt().files.file(made)) << made;
}

}  // namespace
}  // namespace kova::data
