/*
 * Follows Ctrl-N in the header browse from key to stored record: a customer is chosen, a header is
 * appended with values taken from that customer, its form is edited, and then inventory items can
 * be added as lines whose sums go into the header. Tests call make_all first and then replace
 * single tables with make. They queue the keys and at_wait checks, run the log and read LOGHEAD
 * and LOGDET back once it has closed. Flags set inside a check are tested after the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbchose_fixture.h"
#include "flog_fixture.h"

namespace kova::test {
namespace {

// After add_log_keys a script normally needs two more Escs: one leaves the item chooser, the other
// ends the browse.
class NewLog : public FlogTest {
 protected:
  // Ctrl-N, the customer under the pointer chosen, the header saved with PgDn on its
  // form; what follows is the item chooser.
  void add_log_keys() {
    s.key(kCtrlN);
    s.key(kEnter);
    s.key(kPgDn);
  }
  // New headers are appended at the end of the file, so the count is also the record number of the
  // newest one.
  uint32_t last_header() { return count_of("LOGHEAD.DBF"); }
};

TEST_F(NewLog, FirstLogOfAnEmptyTableIsOneWithTheCustomersDefaults) {
  make_all();
  make(data::loghead(), {});
  Fields customer = customer_record(1);
  customer["TERMS"] = Value::chr("NET 30");
  customer["TAXRATE"] = Value::num(0.06, 4);
  customer["ATTN"] = Value::chr("Receiving");
  customer["SALESPER"] = Value::chr("JD");
  make(data::customer(), {customer});
  s.key(kCtrlN);
  s.at_wait([&] {
    EXPECT_EQ(row(1).find("[ SELECT CUSTOMER/CLIENT ]"), 27u) << s.dump();
    EXPECT_EQ(text(22, 0, 40), "Esc (Exit/Abort)   Enter/Return (Select)");
    EXPECT_EQ(attr(22, 19), colour_of("INVERSE"));
    EXPECT_EQ(attr(22, 0), colour_of("INVERSE1"));
  });
  s.key(kEnter);
  s.at_wait([&] {
    // The form starts on PROMISED, the 16th field.
    EXPECT_EQ(text(17, 5, 12), "PROMISED:   ") << s.dump();
    EXPECT_EQ(s.cursor_row(), 17);
    EXPECT_EQ(text(24, 0, 54), "Esc (Exit/Abort)   F1 (Help)   PgUp/PgDn (Save & Exit)");
    EXPECT_EQ(attr(24, 31), colour_of("INVERSE"));
  });
  s.key(kPgDn);
  s.at_wait([&] { EXPECT_EQ(row(11).find("[ ADD INVENTORY ITEMS ]"), 28u) << s.dump(); });
  // Leaving the item chooser at once keeps the header and adds no line, hence the unchanged two
  // lines of LOGDET below.
  s.key(kEsc);
  s.at_wait([&] {
    // Back in the header browse on the new log.
    EXPECT_EQ(text(2, 8, 12), "1           ") << s.dump();
    EXPECT_EQ(s.rt().db.selected(), 2);
  });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  ASSERT_EQ(last_header(), 1u);
  EXPECT_EQ(text_in("LOGHEAD.DBF", 1, "LOG"), "1           ");
  EXPECT_EQ(number_in("LOGHEAD.DBF", 1, "CUSTOMER"), 1);
  EXPECT_EQ(stored("LOGHEAD.DBF", 1, "DATE").value.day(), day(2024, 3, 15));
  // Three days after DATE: 15 + 3 = 18.
  EXPECT_EQ(stored("LOGHEAD.DBF", 1, "PROMISED").value.day(), day(2024, 3, 18));
  EXPECT_EQ(text_in("LOGHEAD.DBF", 1, "TIME"), "14:05:09");
  // THEUSER is KELDWIN OPERATOR, cut to its first 10 characters.
  EXPECT_EQ(text_in("LOGHEAD.DBF", 1, "BY"), "KELDWIN OP");
  EXPECT_EQ(text_in("LOGHEAD.DBF", 1, "TRIM(TERMS)+'/'+TRIM(ATTN)+'/'+TRIM(SALESPER)"), "NET 30/Receiving/JD");
  EXPECT_DOUBLE_EQ(number_in("LOGHEAD.DBF", 1, "TAXRATE"), 0.06);
  EXPECT_EQ(text_in("LOGHEAD.DBF", 1, "TRIM(PHONE)"), "(217)555-0101");
  EXPECT_EQ(count_of("LOGDET.DBF"), 2u);
}

TEST_F(NewLog, BillToCopiedWithoutShipToAddressAndShipToTakenWithOne) {
  Fields shipto = customer_record(2);
  shipto["SHIPNAME"] = Value::chr("Bolt Yard");
  shipto["SHIPADDR1"] = Value::chr("4 Quay");
  shipto["SHIPADDR2"] = Value::chr("Dock B");
  shipto["SHIPCITY"] = Value::chr("South Portlandsville");  // 20 characters
  shipto["SHIPSTATE"] = Value::chr("WA");
  make_all();
  make(data::loghead(), {});
  make(data::customer(), {customer_record(1), shipto});
  add_log_keys();
  // Leaves the item chooser, so the next Ctrl-N is pressed in the header browse.
  s.key(kEsc);
  // The chooser opens on customer 1 again; one Down picks customer 2.
  s.key(kCtrlN);
  s.key(kDown);
  s.key(kEnter);
  s.key(kPgDn);
  s.key(kEsc);
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  ASSERT_EQ(last_header(), 2u);
  // SHIPCITY is left untrimmed to show its width of 17: Springfield is padded with 6 blanks, and
  // the 20 characters of customer 2's city lose their last 3.
  const std::string ship = "TRIM(SHIPNAME)+'|'+TRIM(SHIPADDR1)+'|'+TRIM(SHIPADDR2)+'|'+SHIPCITY+'|'+SHIPSTATE";
  EXPECT_EQ(text_in("LOGHEAD.DBF", 1, ship), "Acme Tools|1 Main St||Springfield      |IL");
  EXPECT_EQ(text_in("LOGHEAD.DBF", 2, ship), "Bolt Yard|4 Quay|Dock B|South Portlandsvi|WA");
  EXPECT_EQ(text_in("LOGHEAD.DBF", 2, "LOG"), "2           ");
}

TEST_F(NewLog, NumberIsOneAboveTheHighestWhenLengthsDiffer) {
  make_all();
  // As text "9" sorts after "10" and "100"; the next number is still 101.
  make(data::loghead(), {{{"LOG", Value::chr("9")}}, {{"LOG", Value::chr("100")}}, {{"LOG", Value::chr("10")}}});
  add_log_keys();
  s.key(kEsc);
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  // One above the last key in text order would be 9 + 1 = 10, which is already taken.
  EXPECT_EQ(text_in("LOGHEAD.DBF", 4, "TRIM(LOG)"), "101");
}

// The sample logs end at 1003, so a number worked out when Ctrl-N was pressed would be 1004. With
// 2000 added as record 4 in the meantime, the new header is record 5 with number 2001.
TEST_F(NewLog, NumberIsTakenAtTheAppendSoALogAnotherStationAddedMeanwhileCounts) {
  make_all();
  s.key(kCtrlN);
  s.at_wait([&] {
    // While this station picks a customer, another one adds log 2000.
    OtherStation other(s);
    ASSERT_TRUE(other.ws.use(s.dir().file("LOGHEAD.DBF")));
    // With the index open, the append and the replace keep LOGHEAD.NTX in step with the table.
    other.ws.current().set_index({s.dir().file("LOGHEAD.NTX")});
    ASSERT_TRUE(other.ws.current().flock());
    ASSERT_TRUE(other.ws.current().append_blank());
    other.ws.current().replace("LOG", Value::chr("2000"));
    other.ws.current().unlock();
  });
  s.key(kEnter);
  s.key(kPgDn);
  s.key(kEsc);
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  ASSERT_EQ(last_header(), 5u);
  EXPECT_EQ(text_in("LOGHEAD.DBF", 5, "TRIM(LOG)"), "2001");
}

TEST_F(NewLog, EscOnTheFormKeepsTheDefaultsAndAddsNoLines) {
  make_all();
  s.key(kCtrlN);
  s.key(kEnter);
  // Esc gives up the form only: the header stays as log 1004 with the customer's defaults. The
  // item chooser is skipped, so a single Esc is left for the browse.
  s.key(kEsc);
  bool item_chooser = false;
  s.at_wait([&] {
    item_chooser = row(11).find("ADD INVENTORY") != std::string::npos;
    EXPECT_EQ(text(2, 8, 4), "1004") << s.dump();
  });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_FALSE(item_chooser);
  ASSERT_EQ(last_header(), 4u);
  EXPECT_EQ(text_in("LOGHEAD.DBF", 4, "TRIM(LOG)"), "1004");
  EXPECT_EQ(text_in("LOGHEAD.DBF", 4, "TRIM(SHIPNAME)"), "Acme Tools");
  EXPECT_EQ(number_in("LOGHEAD.DBF", 4, "SUBTOTAL+TAXES+WEIGHT"), 0);
  EXPECT_EQ(count_of("LOGDET.DBF"), 2u);
}

TEST_F(NewLog, EnterInTheChooserOfAnEmptyInventoryEndsTheItemEntryWithoutALine) {
  make_all();
  make(data::inv(), {});
  add_log_keys();
  // No item can be chosen, so Enter itself ends the item entry and only one Esc is needed after
  // it. The header saved before stays.
  s.key(kEnter);
  bool amount_box = false;
  s.at_wait([&] {
    amount_box = row(11).find("ENTER COST") != std::string::npos;
    EXPECT_EQ(s.rt().db.selected(), 2) << s.dump();
  });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_FALSE(amount_box);
  ASSERT_EQ(last_header(), 4u);
  EXPECT_EQ(count_of("LOGDET.DBF"), 2u);
}

TEST_F(NewLog, QuantityWithDecimalsIsStoredWholeAndTheTotalsUseIt) {
  make_all();
  Fields customer = customer_record(1);
  customer["TAXRATE"] = Value::num(0.06, 4);
  make(data::customer(), {customer});
  make(data::inv(), {{{"ITEM", Value::chr("WIDGET")},
                      {"DESC", Value::chr("Blue widget")},
                      {"CLASS", Value::chr("HW")},
                      {"PRICE", Value::num(10, 2)},
                      {"COST", Value::num(6.5, 2)},
                      {"WEIGHT", Value::num(1.5, 2)},
                      {"TAXABLE", Value::logic(true)},
                      {"ONHAND", Value::num(40)}},
                     {{"ITEM", Value::chr("ZINC")}, {"PRICE", Value::num(4, 2)}}});
  add_log_keys();
  s.key(kEnter);  // the first item
  s.at_wait([&] {
    EXPECT_EQ(row(11).find("[ ENTER COST, PRICE & QTY ]"), 26u) << s.dump();
    EXPECT_EQ(text(13, 18, 6), "WIDGET");
    EXPECT_EQ(text(14, 20, 10), "    40.000");
    EXPECT_EQ(text(16, 12, 7), " Cost: ");
    // The input starts on the quantity.
    EXPECT_EQ(s.cursor_row(), 18);
  });
  // 2.6 is rounded to 3, not cut to 2.
  s.keys("2.6");
  s.key(kPgDn);
  s.at_wait([&] {
    // The chooser is back, one item further on.
    EXPECT_EQ(row(24).substr(58), "2/2") << s.dump();
  });
  s.key(kEsc);
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  ASSERT_EQ(count_of("LOGDET.DBF"), 3u);
  EXPECT_EQ(number_in("LOGDET.DBF", 3, "QTY"), 3);
  EXPECT_EQ(number_in("LOGDET.DBF", 3, "PRICE"), 10);
  EXPECT_EQ(number_in("LOGDET.DBF", 3, "COST"), 6.5);
  EXPECT_EQ(text_in("LOGDET.DBF", 3, "TRIM(LOG)+'/'+TRIM(ITEM)+'/'+CLASS"), "1004/WIDGET/HW ");
  // Worked from the stored 3, not the typed 2.6: 3 x 10.00 = 30.00, tax 30.00 x 0.06 = 1.80,
  // weight 3 x 1.5 = 4.5. With 2.6 the subtotal would be 26.00.
  EXPECT_DOUBLE_EQ(number_in("LOGHEAD.DBF", 4, "SUBTOTAL"), 30);
  EXPECT_DOUBLE_EQ(number_in("LOGHEAD.DBF", 4, "TAXES"), 1.8);
  // Here the unit weight is multiplied by the quantity; inventory lines added in the detail browse
  // put it in once.
  EXPECT_DOUBLE_EQ(number_in("LOGHEAD.DBF", 4, "WEIGHT"), 4.5);
}

TEST_F(NewLog, CtrlNInAnEmptyCustomerTableAddsCustomerOneForTheLog) {
  make_all();
  make(data::customer(), {});
  s.key(kCtrlN);
  s.key(kCtrlN);  // in the chooser: a new customer on its form
  s.at_wait([&] { EXPECT_EQ(row(1).find("[ NEW CUSTOMER - FULL SCREEN EDIT ]"), 22u) << s.dump(); });
  // No ship-to address is typed for this customer, so New Co comes back as the header's SHIPNAME.
  s.keys("New Co");
  s.key(kPgDn);
  s.key(kEnter);
  s.key(kPgDn);
  s.key(kEsc);
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  ASSERT_EQ(count_of("CUSTOMER.DBF"), 1u);
  EXPECT_EQ(number_in("CUSTOMER.DBF", 1, "CUSTOMER"), 1);
  EXPECT_EQ(number_in("LOGHEAD.DBF", 4, "CUSTOMER"), 1);
  EXPECT_EQ(text_in("LOGHEAD.DBF", 4, "TRIM(SHIPNAME)"), "New Co");
}

TEST_F(NewLog, EscAtTheCustomerChooserAddsNothing) {
  make_all();
  s.key(kCtrlN);
  // The header is appended only after a customer has been chosen, so leaving the chooser leaves
  // nothing to undo.
  s.key(kEsc);
  s.at_wait([&] {
    EXPECT_EQ(text(11, 24, 31), " SHIPPING LOG - HEADER RECORDS ") << s.dump();
    EXPECT_EQ(s.rt().db.selected(), 2);
    EXPECT_EQ(s.rt().db.area(1).index_order(), 1);
  });
  s.key(kEsc);
  ASSERT_TRUE(run_log()) << s.dump();
  EXPECT_EQ(count_of("LOGHEAD.DBF"), 3u);
}

}  // namespace
}  // namespace kova::test
