/*
 * Builds the first records of a new table as lists of field names and values. sample_records picks
 * the builder by the identity of the layout object; the builders take their values through the
 * helpers c and n, and the printer table gets several records, made by driver. Field names must
 * match those in layouts.cpp, and the texts have to fit the widths given there. The names are
 * string views of literals, which live as long as the program; a name built at run time would
 * dangle.
 */
#include "data/sample.h"

namespace kova::data {
namespace {

// Copies the text into an owning string, so the value does not depend on the view that was passed
// in.
Value c(std::string_view s) { return Value::chr(std::string(s)); }
// Gives every number two decimals, whole ones such as 100 included; the field's own width and
// decimals are in the layout.
Value n(double d) { return Value::num(d, 2); }

// Number 999999 is the largest that fits the 6-wide CUSTOMER field. ACTIVE has to be named,
// because a logical field that is left out stays false.
SampleRecord customer_sample(DayNumber today) {
  return {{"CUSTOMER", n(999999)},
          {"NAME", c("YOUR COMPANY, INC.")},
          {"ATTN", c("Attn: Sales Manager")},
          {"ADDR1", c("P.O. Box 1234")},
          {"CITY", c("ANYCITY")},
          {"STATE", c("XX")},
          {"ZIP", c("99999-9999")},
          {"PHONE", c("(555) 555-1234")},
          {"DATE", Value::date(today)},
          {"TAXRATE", n(0.0625)},
          {"TYPE", c("REG")},
          {"TERMS", c("CASH")},
          {"SHIPPER", c("US MAIL")},
          {"ACTIVE", Value::logic(true)},
          {"SALESPTD", n(100)},
          {"SHIPNAME", c("YOUR WAREHOUSE")},
          {"SHIPADDR1", c("1234 Main Street")},
          {"SHIPCITY", c("ANYCITY")},
          {"SHIPSTATE", c("XX")},
          {"SHIPZIP", c("99999-9999")}};
}

// The item code JAR-1 is used again by the log detail sample, so that line refers to an item that
// exists here.
SampleRecord inventory_sample() {
  return {{"ITEM", c("JAR-1")},
          {"DESC", c("Sample Item Description")},
          {"COST", n(99.50)},
          {"PRICE", n(149.99)},
          {"RETAIL", n(199.99)},
          {"ONHAND", n(100)},
          {"TYPE", c("XXX")},
          {"CLASS", c("JAR")},
          {"VENDOR", c("ACME JAR")},
          {"VENDITEM", c("AJ-123456")},
          {"TAXABLE", Value::logic(true)},
          {"WEIGHT", n(100)},
          {"UNIT", c("EA")},
          {"LOCATION", c("STO")}};
}

// LOG, CUSTOMER and INVOICE carry the same values as in log_detail_sample, which ties the detail
// line to this header. Change them in both places or the header is left without its line.
SampleRecord log_header_sample(DayNumber today, const std::string& time_now) {
  return {{"LOG", c("123456789")},
          {"CUSTOMER", n(99999)},
          {"INVOICE", n(55555)},
          {"SHIPNAME", c("ACME CONSIGNEE CO.")},
          {"SHIPADDR1", c("100 Harbor Road")},
          {"SHIPADDR2", c("Dock 4")},
          {"SHIPCITY", c("ANYCITY")},
          {"SHIPSTATE", c("XX")},
          {"SHIPZIP", c("99999-9999")},
          {"PHONE", c("(555) 555-1212")},
          {"TYPE", c("REG")},
          {"CLASS", c("SHP")},
          {"COMMENT", c("Example of a KOVA Shipping Log Record")},
          {"WHSE", n(0)},
          {"DATE", Value::date(today)},
          {"TIME", c(time_now)},
          {"SUBTOTAL", n(100)},
          {"FREIGHT", n(10)},
          {"PAID", n(112.99)},
          {"SC", Value::logic(true)},
          {"CUST_PO", c("VERBAL/J.SMITH")},
          {"SALESPER", c("JS")},
          {"BY", c("OPERATOR")},
          {"TERMS", c("CASH")},
          {"SHIPPER", c("UPS GROUND")}};
}

// QTY and WEIGHT are not named, so they stay zero in this record.
SampleRecord log_detail_sample(DayNumber today) {
  return {{"LOG", c("123456789")},
          {"CUSTOMER", n(99999)},
          {"INVOICE", n(55555)},
          {"ITEM", c("JAR-1")},
          {"CLASS", c("SHP")},
          {"DATE", Value::date(today)},
          {"DESC", c("JAR #1, WIDE MOUTH")},
          {"DESC2", c("(Chipped on bottom)")},
          {"PRICE", n(10.99)},
          {"COST", n(5.80)},
          {"TAXABLE", Value::logic(false)}};
}

SampleRecord shipper_sample() {
  return {{"SHIPPER", c("UPS")},           {"NAME", c("United Parcel Post")},
          {"ADDRESS1", c("1 Parcel Way")}, {"ADDRESS2", c("Building 2")},
          {"CITY", c("ANYCITY")},          {"STATE", c("XX")},
          {"PHONE1", c("(555) 555-0100")}, {"PHONE2", c("(555) 555-0101")},
          {"FAX", c("(555) 555-0102")},    {"ATTN", c("Pat Driver")}};
}

// Every driver sends a line feed; the other codes differ by printer family.
SampleRecord driver(std::string_view name, std::string_view small, std::string_view normal, std::string_view bold_on,
                    std::string_view bold_off, std::string_view lpi6, std::string_view lpi8, std::string_view reset) {
  // The seven codes arrive as neighbouring parameters of one type, so the compiler cannot notice
  // two that are swapped. Small comes before normal in the call, the reverse of the field order in
  // the table; that does no harm because values are paired with field names.
  return {{"NAME", c(name)},     {"LINEFEED", c("CHR(10)")}, {"SMALL", c(small)},
          {"NORMAL", c(normal)}, {"BOLDON", c(bold_on)},     {"BOLDOFF", c(bold_off)},
          {"_6LPI", c(lpi6)},    {"_8LPI", c(lpi8)},         {"RESET", c(reset)}};
}

// The codes are expression texts and belong to one printer family. CHR(27)+CHR(69) turns bold on
// in the Epson entry but is the reset in the HP entry, so a code cannot be carried over from one
// driver to another.
std::vector<SampleRecord> printer_drivers() {
  std::vector<SampleRecord> out;
  out.push_back(driver("Epson & Compatibles", "CHR(27)+CHR(15)", "CHR(27)+CHR(18)", "CHR(27)+CHR(69)",
                       "CHR(27)+CHR(70)", "CHR(27)+CHR(50)", "CHR(27)+CHR(48)", "CHR(27)+CHR(64)"));
  out.push_back(driver("HP Laser & Compatibles", "CHR(27)+CHR(38)+CHR(107)+CHR(50)+CHR(83)",
                       "CHR(27)+CHR(38)+CHR(107)+CHR(48)+CHR(83)", "CHR(27)+CHR(40)+CHR(115)+CHR(51)+CHR(66)",
                       "CHR(27)+CHR(40)+CHR(115)+CHR(48)+CHR(66)", "CHR(27)+CHR(38)+CHR(108)+CHR(54)+CHR(68)",
                       "CHR(27)+CHR(38)+CHR(108)+CHR(56)+CHR(68)", "CHR(27)+CHR(69)"));
  // back() is the driver pushed last, so these extra fields must be added before the next
  // push_back. The other drivers leave PORTRAIT and LANDSCAPE blank.
  out.back().emplace_back("PORTRAIT", c("CHR(27)+CHR(38)+CHR(108)+CHR(49)+CHR(79)"));
  out.back().emplace_back("LANDSCAPE", c("CHR(27)+CHR(38)+CHR(108)+CHR(48)+CHR(79)"));
  out.push_back(driver("Star Micro Gemini", "CHR(27)+CHR(15)", "CHR(27)+CHR(42)+CHR(49)", "CHR(27)+CHR(69)",
                       "CHR(27)+CHR(70)", "CHR(27)+CHR(50)", "CHR(27)+CHR(48)", "CHR(27)+CHR(40)"));
  out.push_back(driver("Okidata", "CHR(29)", "CHR(30)", "CHR(27)+CHR(72)", "CHR(27)+CHR(73)", "CHR(27)+CHR(54)",
                       "CHR(27)+CHR(56)", "CHR(24)"));
  out.back().emplace_back("SPEC_STR1", c("CHR(27)+CHR(24)"));
  return out;
}

}  // namespace

// Compares addresses, not contents, so the caller must pass the reference that the accessor or
// created_tables gives; an equal copy would get no records.
std::vector<SampleRecord> sample_records(const TableLayout& table, DayNumber today, const std::string& time_now) {
  if (&table == &customer()) return {customer_sample(today)};
  if (&table == &inv()) return {inventory_sample()};
  if (&table == &loghead()) return {log_header_sample(today, time_now)};
  if (&table == &logdet()) return {log_detail_sample(today)};
  if (&table == &shippers()) return {shipper_sample()};
  if (&table == &pdriver()) return printer_drivers();
  // The help table ends here and starts empty. A newly added layout does too until it gets a
  // branch above.
  return {};
}

}  // namespace kova::data
