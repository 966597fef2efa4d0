// The report forms an installation ships: written at build time from share/*.form,
// they read back through the report generator's reader and print over the log tables.
#include <gtest/gtest.h>

#include "data/layouts.h"
#include "data/shipped_forms.h"
#include "services/report/frm_file.h"
#include "services/report/report_form.h"
#include "services/value/date.h"
#include "support/session/session.h"

namespace kova::data {
namespace {

// Copies the layout's fields into the vector that make_table takes.
std::vector<FieldSpec> fields_of(const TableLayout& t) { return {t.fields.begin(), t.fields.end()}; }

// Prints a shipped form over the table open in the current area, so the caller must open one
// first. An unknown name records a failure and returns an empty string, which lets the caller's
// own checks run on.
std::string print(test::Session& s, std::string_view form_name) {
  for (const ShippedForm& form : shipped_forms()) {
    if (form.name != form_name) continue;
    report::StringSink sink;
    report::ReportRequest req;
    req.heading = Value::chr("ACME DISTRIBUTING");
    req.destination = &sink;
    // The report starts at the first record, wherever the table was left.
    s.rt().db.current().go_top();
    EXPECT_TRUE(report::print_report(s.rt(), report::read_frm(form.bytes), req));
    return sink.text();
  }
  ADD_FAILURE() << form_name << " is not shipped";
  return {};
}

TEST(ShippedForms, BothFormsAreShippedAndReadBack) {
  // The size is asserted, not just expected, because the next lines index both entries.
  ASSERT_EQ(shipped_forms().size(), 2u);
  EXPECT_EQ(shipped_forms()[0].name, "LOGHEAD.FRM");
  EXPECT_EQ(shipped_forms()[1].name, "LOGDET.FRM");
  for (const ShippedForm& form : shipped_forms()) {
    // A form of the wrong size stops the test here, before the reader is given its bytes.
    ASSERT_EQ(form.bytes.size(), report::kFrmSize);
    const report::Form f = report::read_frm(form.bytes);
    EXPECT_EQ(f.page_width, 132) << form.name;
  }
}

TEST(ShippedForms, TheHeaderReportShowsEachShipmentWithItsTotals) {
  test::Session s;
  const DayNumber day = date::from_ymd(2024, 3, 15);
  // One value per field in layout order; fields that are not set below keep a default Value.
  std::vector<Value> widest(loghead().fields.size());
  // A name the layout does not have is passed over without a failure, so a misspelt one shows up
  // later as text missing from the report.
  auto set = [&](std::string_view field, Value v) {
    for (size_t i = 0; i < loghead().fields.size(); ++i)
      if (loghead().fields[i].name == field) widest[i] = std::move(v);
  };
  set("LOG", Value::chr("100000001"));
  set("DATE", Value::date(day));
  set("CUSTOMER", Value::num(999999, 0));
  set("SHIPNAME", Value::chr("ACME HARDWARE SUPPLY COMPANY"));
  set("SHIPPER", Value::chr("UPS GROUND"));
  set("INVOICE", Value::num(999999, 0));
  set("WEIGHT", Value::num(999999.999, 3));
  set("SUBTOTAL", Value::num(9999999.99, 2));
  set("TAXES", Value::num(6, 2));
  set("FREIGHT", Value::num(8.25, 2));
  // With a single record the totals must repeat that record's own figures, which the last check
  // relies on.
  s.make_table("LOGHEAD.DBF", fields_of(loghead()), {widest});
  s.use("LOGHEAD.DBF");
  const std::string text = print(s, "LOGHEAD.FRM");
  EXPECT_NE(text.find("KOVA SHIPPING LOG\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Log Header Report\r\n"), std::string::npos);
  EXPECT_NE(text.find("    Log          Log       Cust. Ship To"), std::string::npos) << text;
  // The widest values each field holds fit their columns: no asterisks.
  EXPECT_NE(text.find("    100000001    03/15/24 999999 ACME HARDWARE SUPPLY     UPS GROUND      999999 999999.999 "
                      "9999999.99       6.00       8.25\r\n"),
            std::string::npos)
      << text;
  // The name column is 24 wide: ACME HARDWARE SUPPLY takes 20, and the next word would make 28, so
  // COMPANY wraps to a second line. The indent is the left margin of 4 and the log, date and
  // customer columns of 12, 8 and 6, with one space after each column, 33 in all.
  EXPECT_NE(text.find("\r\n" + std::string(4 + 12 + 1 + 8 + 1 + 6 + 1, ' ') + "COMPANY"), std::string::npos);
  EXPECT_NE(text.find("*** Total ***\r\n" + std::string(4 + 12 + 1 + 8 + 1 + 6 + 1 + 24 + 1 + 14 + 1 + 7 + 1, ' ') +
                      "999999.999 9999999.99       6.00       8.25\r\n"),
            std::string::npos);
}

TEST(ShippedForms, TheDetailReportGroupsTheLinesByLogWithSubtotals) {
  test::Session s;
  const DayNumber day = date::from_ymd(2024, 3, 15);
  // Builds one row by matching field names, so the test does not depend on the order of the fields
  // in the layout. COST is half the price, and fields not named here keep a default Value.
  auto line = [&](const char* log, const char* item, double qty, double price) {
    std::vector<Value> row(logdet().fields.size());
    for (size_t i = 0; i < logdet().fields.size(); ++i) {
      const std::string_view f = logdet().fields[i].name;
      if (f == "LOG") row[i] = Value::chr(log);
      if (f == "ITEM") row[i] = Value::chr(item);
      if (f == "DESC") row[i] = Value::chr("HEX BOLT");
      if (f == "QTY") row[i] = Value::num(qty, 0);
      if (f == "PRICE") row[i] = Value::num(price, 2);
      if (f == "COST") row[i] = Value::num(price / 2, 2);
      if (f == "DATE") row[i] = Value::date(day);
    }
    return row;
  };
  // The two lines of the first log stand next to each other, because the file is read without an
  // index and a group ends where the log number changes.
  s.make_table("LOGDET.DBF", fields_of(logdet()),
               {line("100000001", "BOLT-10", 3, 1.5), line("100000001", "NUT-10", 10, 0.25),
                line("100000002", "BOLT-10", 1000, 9999999.99)});
  s.use("LOGDET.DBF");
  const std::string text = print(s, "LOGDET.FRM");
  EXPECT_NE(text.find("    ** Log Number 100000001\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    ** Log Number 100000002\r\n"), std::string::npos);
  // Quantity 13 and amount 4.50 + 2.50 for the first log.
  EXPECT_NE(text.find("    ** Subtotal **\r\n" + std::string(4 + 8 + 1 + 12 + 1 + 26 + 1, ' ') + "     13" +
                      std::string(1 + 10 + 1, ' ') + "         7.00"),
            std::string::npos)
      << text;
  // The amount of the third line, 1000 x 9999999.99, has to be printed in full.
  EXPECT_NE(text.find("9999999990.00"), std::string::npos);
  // A number too wide for its column prints as asterisks. Five in a row are looked for because the
  // group, subtotal and total captions contain runs of two and three themselves.
  EXPECT_EQ(text.find("*****"), std::string::npos);
}

}  // namespace
}  // namespace kova::data
