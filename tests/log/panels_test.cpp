/*
 * Draws the header and detail panels from open log tables and compares the screen cells, text and
 * colour, with what each record should give. A test makes the tables first, then opens them,
 * selects the browse's area and sets its relations, so that a seek there also brings the related
 * customer or header into place. The first draw passes true; after moving to another record the
 * draw is repeated without it, over what the previous record left on the screen.
 */
#include "log/panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/fopendb.h"
#include "log_fixture.h"
#include "services/value/date.h"
#include "shell/helpers.h"

namespace kova::test {
namespace {

// An expected piece of the screen. The colour is the name of a colour variable, which colour_of
// turns into an attribute at the time of the check.
struct Cell {
  int row, col;
  std::string text;
  std::string colour;
};

class Panels : public LogTest {
 protected:
  // The log open with the header browse's relation, on the header with this number.
  void open_on(const std::string& log) {
    // An ASSERT in a helper leaves only the helper, so after a failed open the test body itself
    // still goes on.
    ASSERT_TRUE(shiplog::fopendb(s.rt()));
    s.rt().db.select(2);
    // Set before the seek, so that moving the header also positions the customer table in area A.
    s.rt().db.current().set_relation("customer", "A");
    go_to(log);
  }
  void go_to(const std::string& log) { ASSERT_TRUE(s.rt().db.current().seek(Value::chr(log))) << log; }
  void expect_cells(const std::vector<Cell>& cells) {
    for (const Cell& c : cells) {
      // The expected text sets the length read, so trailing blanks in it are checked too. The
      // colour is compared at the first column alone: for an 80-column bar that is column 0.
      EXPECT_EQ(text(c.row, c.col, static_cast<int>(c.text.size())), c.text) << c.row << "," << c.col;
      EXPECT_EQ(attr(c.row, c.col), colour_of(c.colour)) << c.row << "," << c.col << " " << c.text;
    }
  }
  std::string block(int n) { return std::string(static_cast<size_t>(n), '\xDB'); }
};

TEST_F(Panels, HeaderFrameKeyHelpTitleAndLabels) {
  make_all();
  open_on("1001");
  shiplog::f_sholog(s.rt(), true);
  // The title row adds up to the full width: 24 blocks, 31 characters of title from column 24, and
  // 25 blocks from column 55 make 80.
  expect_cells({
      {0, 50, std::string(30, ' '), "BLUE"},
      {1, 0, block(80), "BLUE"},
      {20, 0, block(80), "BLUE"},
      {5, 0, block(1), "BLUE"},
      {15, 79, block(1), "BLUE"},
      {11, 0, block(24), "BLUE"},
      {11, 24, " SHIPPING LOG - HEADER RECORDS ", "INVERSE2"},
      {11, 55, block(25), "BLUE"},
      {2, 3, "Log:", "GREEN"},
      {2, 21, "Invoice:", "GREEN"},
      {2, 38, "Customer:", "GREEN"},
      {2, 55, "Date:", "GREEN"},
      {2, 69, "/", "GREEN"},
      {3, 3, "Bill", "GREEN"},
      {3, 40, "Ship", "GREEN"},
      {4, 4, "To:", "GREEN"},
      {4, 41, "To:", "GREEN"},
      {7, 3, "Terms:", "GREEN"},
      {7, 21, "Shipper:", "GREEN"},
      {7, 41, "FOB:", "GREEN"},
      {7, 59, "Promised:", "GREEN"},
      {8, 3, "Subtotal:", "GREEN"},
      {8, 24, "Freight:", "GREEN"},
      {8, 44, "COD:", "GREEN"},
      {8, 60, "Wt:", "GREEN"},
      {9, 3, "Zone:", "GREEN"},
      {9, 16, "Bundle/Pallet:", "GREEN"},
      {9, 38, "Cust PO:", "GREEN"},
      {9, 64, "Oper:", "GREEN"},
      {10, 3, "Comment:", "GREEN"},
      {10, 64, "Salesper:", "GREEN"},
      // Key help in INVERSE1 throughout, the key names too.
      {21, 0, "  ", "INVERSE1"},
      {21, 2, "Esc", "INVERSE1"},
      {21, 5, " (Exit)   ", "INVERSE1"},
      {21, 15, "F1", "INVERSE1"},
      {21, 39, "F3", "INVERSE1"},
      {21, 41, " (Detail)", "INVERSE1"},
      {22, 2, "Ctrl N", "INVERSE1"},
      {22, 8, " (Add)   ", "INVERSE1"},
      {22, 17, "Ctrl U", "INVERSE1"},
      {23, 2, "Find:   ", "INVERSE1"},
      {23, 10, "F5", "INVERSE1"},
      {23, 68, "F9", "INVERSE1"},
      {23, 70, " (Shipper)", "INVERSE1"},
  });
  // The whole rows are compared as well, because the cells above leave gaps and would not notice
  // extra text after the last key.
  EXPECT_EQ(row(21), "  Esc (Exit)   F1 (Help)   F2 (Edit)   F3 (Detail)");
  EXPECT_EQ(row(22), "  Ctrl N (Add)   Ctrl U (Delete)");
  EXPECT_EQ(row(23), "  Find:   F5 (Log)   F6 (ShipName)   F7 (Invoice)   F8 (Customer)   F9 (Shipper)");
  EXPECT_FALSE(s.rt().screen.cursor_on());
}

TEST_F(Panels, HeaderValuesInTheirFieldsAndPictures) {
  make_all();
  open_on("1001");
  shiplog::f_sholog(s.rt(), true);
  // Numbers stand at the right of their field: invoice 501 fills 6 columns as three blanks and
  // 501, and 1234.50 fills 10 with three blanks before it.
  expect_cells({
      {2, 8, "1001        ", "WHITE"},
      {2, 30, "   501", "WHITE"},
      {2, 48, "     1", "WHITE"},
      {2, 61, "03/01/24", "WHITE"},
      {2, 70, "14:05:09", "WHITE"},
      {7, 10, "NET 30 DAY", "WHITE"},  // 20 wide, shown in 10
      {7, 30, "UPS GROUND", "WHITE"},
      {7, 46, "ORIGIN    ", "WHITE"},
      {8, 13, "   1234.50", "WHITE"},
      {8, 33, "     12.25", "WHITE"},
      {8, 49, "      0.00", "WHITE"},
      {8, 64, "   15.1250", "WHITE"},
      {9, 9, "Z4    ", "WHITE"},
      {9, 31, "2 PAL ", "WHITE"},
      {9, 47, "PO-778         ", "WHITE"},
      {9, 70, "KELDWIN1", "WHITE"},  // the operator's 10 characters cut to 8
      {10, 12, shell::pad("Leave at the loading dock", 50), "WHITE"},
      {10, 74, "JD  ", "WHITE"},
  });
}

// Rows 3 to 6 of the bill-to (column 9) and ship-to (column 46) blocks, 30 wide each.
struct AddressCase {
  std::string log;
  // Both lists need four entries, one for each of the rows 3 to 6, since the check indexes 0 to 3
  // without looking at the size.
  std::vector<std::string> bill, ship;
};

TEST_F(Panels, AddressLinesSkipAnEmptySecondLineAndLeaveNothingOfTheLastHeader) {
  make_all();
  open_on("1002");
  shiplog::f_sholog(s.rt(), true);
  // The order matters. 1002 puts address lines where 1001 had its telephone numbers, 1003 must
  // then blank nearly all of it, and 1001 comes back to show that the rows fill again.
  const std::vector<AddressCase> cases = {
      {"1001",
       {"Acme Tools", "1 Main St", "Springfield, IL 62701", "(217)555-0101"},
       {"Acme Plant 2", "5 Mill Rd", "Peoria, IL 61602", "(309)555-0123"}},
      // Second lines present: no phone; the long ship-to city line fills its 30 columns.
      {"1002",
       {"Bolt Supply", "9 Dock Rd", "Suite 4", "Portland, OR 97201"},
       {"Bolt Warehouse", "77 Harbour Way", "Gate 3", "Vancouverington, WA 98660-1234"}},
      // A customer number the customer table lacks: an empty bill-to block, no stray
      // comma; a ship-to block with no city, state or zip still has its ", ".
      {"1003", {"", "", "", ""}, {"No Customer", "", ",", ""}},
      {"1001",
       {"Acme Tools", "1 Main St", "Springfield, IL 62701", "(217)555-0101"},
       {"Acme Plant 2", "5 Mill Rd", "Peoria, IL 61602", "(309)555-0123"}},
  };
  for (const AddressCase& c : cases) {
    go_to(c.log);
    shiplog::f_sholog(s.rt());
    for (int i = 0; i < 4; ++i) {
      // Padding to 30 makes leftovers show: after the 16 characters of "Peoria, IL 61602" the
      // other 14 columns must be blank.
      EXPECT_EQ(text(3 + i, 9, 30), shell::pad(c.bill[static_cast<size_t>(i)], 30)) << c.log << " row " << 3 + i;
      EXPECT_EQ(text(3 + i, 46, 30), shell::pad(c.ship[static_cast<size_t>(i)], 30)) << c.log << " row " << 3 + i;
    }
  }
}

TEST_F(Panels, PromisedDateBlinksOnceReachedAndAnEmptyDateCountsAsReached) {
  // Today is 15 March 2024.
  struct Promise {
    std::string log;
    Value promised;
    std::string colour;
  };
  // Today itself blinks and tomorrow does not. 1 January 2025 has a lower month and day than
  // today, so comparing the shown text, 01/01/25 with 03/15/24, would wrongly count it as reached.
  const std::vector<Promise> promises = {
      {"1", Value::date(day(2024, 3, 15)), "WBLINK"}, {"2", Value::date(day(2024, 3, 16)), "CYAN"},
      {"3", Value::date(day(2024, 3, 14)), "WBLINK"}, {"4", Value(), "WBLINK"},
      {"5", Value::date(day(2025, 1, 1)), "CYAN"},
  };
  std::vector<Fields> headers;
  for (const Promise& p : promises) headers.push_back({{"LOG", Value::chr(p.log)}, {"PROMISED", p.promised}});
  make_all();
  // Replaces the sample headers after make_all has made the other tables. Only the log number and
  // the promised date are given; the seeks below need the number.
  make(data::loghead(), headers);
  open_on("1");
  shiplog::f_sholog(s.rt(), true);
  for (const Promise& p : promises) {
    go_to(p.log);
    shiplog::f_sholog(s.rt());
    // A nil value has no day to format, so the blank date picture is written out here.
    const std::string shown = p.promised.is_nil() ? "  /  /  " : date::dtoc(p.promised.day());
    EXPECT_EQ(text(7, 69, 8), shown) << p.log;
    EXPECT_EQ(attr(7, 69), colour_of(p.colour)) << p.log;
    // Column 76 is the last of the eight from 69, so the colour is checked at both ends of the
    // date.
    EXPECT_EQ(attr(7, 76), colour_of(p.colour)) << p.log;
  }
}

TEST_F(Panels, EmptyHeaderTableShowsBlankValuesAndABlinkingPromisedDate) {
  make_all();
  make(data::loghead(), {});
  // Opened by hand instead of with open_on, whose seek would fail in a table without records.
  ASSERT_TRUE(shiplog::fopendb(s.rt()));
  s.rt().db.select(2);
  s.rt().db.current().set_relation("customer", "A");
  // The case under test: no current header, so the relation has no customer number to follow
  // either.
  ASSERT_TRUE(s.rt().db.current().eof());
  shiplog::f_sholog(s.rt(), true);
  EXPECT_EQ(text(2, 8, 12), std::string(12, ' '));
  EXPECT_EQ(text(7, 69, 8), "  /  /  ");
  EXPECT_EQ(attr(7, 69), colour_of("WBLINK"));
  for (int r = 3; r <= 6; ++r) {
    EXPECT_EQ(text(r, 9, 30), std::string(30, ' ')) << r;
    EXPECT_EQ(text(r, 46, 30), std::string(30, ' ')) << r;
  }
  EXPECT_EQ(text(10, 12, 50), std::string(50, ' '));
}

TEST_F(Panels, DetailPanelShowsTheLineOnRowTenWithItsOwnKeysAndTitle) {
  make_all();
  ASSERT_TRUE(shiplog::fopendb(s.rt()));
  s.rt().db.select(3);
  // A detail line finds its header in area B by log number and its customer in area A directly.
  // Both relations are set before the seek, which then moves all three tables together.
  s.rt().db.current().set_relation("log", "B");
  s.rt().db.current().set_relation("customer", "A");
  ASSERT_TRUE(s.rt().db.current().seek(Value::chr("1002")));
  shiplog::f_shodet(s.rt(), true);
  expect_cells({
      {11, 28, " SHIPPING LOG - DETAIL ", "INVERSE2"},
      {10, 3, "Item:", "GREEN"},
      {10, 22, "Desc:", "GREEN"},
      {10, 59, "Qty:", "GREEN"},
      {10, 9, "BOLT        ", "WHITE"},
      {10, 28, shell::pad("Hex bolt", 30), "WHITE"},
      {10, 64, "   500.000", "WHITE"},
      // The header and customer the line's relations found.
      {2, 8, "1002        ", "WHITE"},
      {3, 9, shell::pad("Bolt Supply", 30), "WHITE"},
      {21, 39, "F3", "INVERSE1"},
      {22, 2, "Ctrl N", "INVERSE1"},
      {22, 8, " ('Non-Inventory' Add)   ", "INVERSE1"},
  });
  EXPECT_EQ(row(21), "  Esc (Exit)   F1 (Help)   F2 (Edit)   F3 (Add From Inventory)");
  EXPECT_EQ(row(22), "  Ctrl N ('Non-Inventory' Add)   Ctrl U (Delete)");
  EXPECT_EQ(row(23), "  Find:   F5 (Log)   F6 (Item)   F7 (Invoice)   F8 (Customer)");
  // The quantity ends at column 73, so this looks at the four columns right after it, where the
  // header panel shows the salesperson.
  EXPECT_EQ(text(10, 64 + 10, 4), "    ");  // no Salesper: of the header panel
}

}  // namespace
}  // namespace kova::test
