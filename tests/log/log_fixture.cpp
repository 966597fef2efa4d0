/*
 * Sets up what the log tests run on: public variables for colours and directories, and real tables
 * with their indexes in the session's directory. SetUp sets the variables before each test; the
 * test then calls make for single tables or make_all for the whole set. Records come as maps from
 * field name to value, which make lays out in the layout's field order. The sample records hang
 * together by LOG and CUSTOMER, and tests rely on their stored order and values.
 */
#include "log_fixture.h"

#include <filesystem>

#include "services/value/date.h"

namespace kova::test {

namespace {

// Distinct colours, so that a check by colour name tells each one apart.
const std::map<std::string, std::string> kColours = {
    {"WHITE", "W+/N"},  {"BLUE", "B+/N"},     {"GREEN", "G+/N"},    {"CYAN", "BG/N"}, {"WBLINK", "W+*/R"},
    {"INVERSE", "N/W"}, {"INVERSE1", "W+/B"}, {"INVERSE2", "N/BG"}, {"RED", "R+/N"},  {"RBLINK", "GR+*/R"},
};

std::vector<FieldSpec> specs(const data::TableLayout& layout) { return {layout.fields.begin(), layout.fields.end()}; }

// A name without a dot comes back whole, since rfind then gives npos. make puts ".NTX" on again,
// so "LOGDITEM.NTX" ends up unchanged.
std::string without_extension(std::string_view file) { return std::string(file.substr(0, file.rfind('.'))); }

}  // namespace

void LogTest::SetUp() {
  for (const auto& [name, colour] : kColours) set_var(name, Value::chr(colour));
  for (const char* d : {"D_DBLOC", "D_CUSLOC", "D_INVLOC", "D_POSLOC"}) set_var(d, Value::chr(""));
}

// Declared public first, so that the value outlives this call and the log's procedures can read
// it. Tests call it again to replace what SetUp gave.
void LogTest::set_var(const std::string& name, const Value& v) {
  s.rt().vars.declare_public(name);
  s.rt().vars.set(name, v);
}

// Reads the colour from kColours rather than from the variable; a name that is not in that table
// makes at() throw.
uint8_t LogTest::colour_of(const std::string& var) const {
  return parse_colors(kColours.at(var), ColorSet{})[ColorSlot::Standard];
}

std::string LogTest::row(int r) const {
  std::string t = s.screen_text(r, 0, Screen::kCols);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased and "" remains.
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

DayNumber day(int y, int m, int d) { return date::from_ymd(y, m, d); }

void LogTest::make(const data::TableLayout& layout, const std::vector<Fields>& records, const std::string& dir) {
  if (!dir.empty()) std::filesystem::create_directories(s.dir().file(dir));
  const std::string prefix = dir.empty() ? "" : dir + "/";
  std::vector<Session::Row> rows;
  for (const Fields& r : records) {
    Session::Row row;
    for (const auto& f : layout.fields) {
      auto it = r.find(std::string(f.name));
      // A field the record leaves out gets a default Value, keeping the row in step with the
      // layout. A misspelt field name is therefore dropped without notice.
      row.push_back(it == r.end() ? Value() : it->second);
    }
    rows.push_back(row);
  }
  s.make_table(prefix + std::string(layout.file), specs(layout), rows);
  table::Workspace& ws = s.rt().db;
  const int saved = ws.selected();
  // Area 20 lies outside the areas 1 to 6 that fopendb fills. The table is closed again before the
  // caller's area is reselected, because close_current acts on the selected area.
  ws.select(20);
  s.use(prefix + std::string(layout.file), "BUILD");
  for (const auto& ix : layout.indexes)
    ws.current().index_on(ix.key, s.dir().file(prefix + without_extension(ix.file) + ".NTX"), false);
  ws.close_current();
  ws.select(saved);
}

// SHIPPER.DBF is a separate table from the log's own SHIPPERS.DBF, so its layout is written out
// here and goes through make like the rest.
void LogTest::make_pos_shippers(const std::string& dir) {
  static const FieldSpec fields[] = {{"SHIPPER", 'C', 20, 0}, {"NAME", 'C', 30, 0}};
  static const data::IndexSpec indexes[] = {{"SHIPPER.NTX", "SHIPPER"}};
  const data::TableLayout pos{"SHIPPER.DBF", "D_POSLOC", fields, indexes};
  make(pos, {{{"SHIPPER", Value::chr("UPS")}, {"NAME", Value::chr("United Parcel")}}}, dir);
}

void LogTest::make_all() {
  make(data::customer(), {customer_record(2), customer_record(1)});
  make(data::loghead(), sample_headers());
  make(data::logdet(), sample_lines());
  make(data::inv(), {{{"ITEM", Value::chr("WIDGET")}, {"DESC", Value::chr("Blue widget")}}});
  make_pos_shippers();
  make(data::shippers(), {{{"SHIPPER", Value::chr("UPS")}, {"NAME", Value::chr("United Parcel")}}});
}

// A name that does not exist is no error to std::filesystem::remove, so a misspelt one leaves
// every file in place.
void LogTest::remove_file(const std::string& name) { std::filesystem::remove(s.dir().file(name)); }

// Any number other than 1 gives customer 2: customer_record(3) still has CUSTOMER 2.
Fields customer_record(int number) {
  if (number == 1)
    return {{"CUSTOMER", Value::num(1)},  {"NAME", Value::chr("Acme Tools")},    {"ADDR1", Value::chr("1 Main St")},
            {"ADDR2", Value::chr("")},    {"CITY", Value::chr("Springfield")},   {"STATE", Value::chr("IL")},
            {"ZIP", Value::chr("62701")}, {"PHONE", Value::chr("(217)555-0101")}};
  return {{"CUSTOMER", Value::num(2)},      {"NAME", Value::chr("Bolt Supply")},   {"ADDR1", Value::chr("9 Dock Rd")},
          {"ADDR2", Value::chr("Suite 4")}, {"CITY", Value::chr("Portland")},      {"STATE", Value::chr("OR")},
          {"ZIP", Value::chr("97201")},     {"PHONE", Value::chr("(503)555-0199")}};
}

std::vector<Fields> sample_headers() {
  // Stored out of log order, so that the top by index 1 is not record 1.
  return {
      {{"LOG", Value::chr("1002")},
       {"CUSTOMER", Value::num(2)},
       {"INVOICE", Value::num(502)},
       {"SHIPNAME", Value::chr("Bolt Warehouse")},
       {"SHIPADDR1", Value::chr("77 Harbour Way")},
       {"SHIPADDR2", Value::chr("Gate 3")},
       {"SHIPCITY", Value::chr("Vancouverington")},
       {"SHIPSTATE", Value::chr("WA")},
       {"SHIPZIP", Value::chr("98660-1234")},
       {"PHONE", Value::chr("(360)555-0142")},
       {"PROMISED", Value::date(day(2024, 3, 16))},
       {"DATE", Value::date(day(2024, 3, 2))},
       {"TIME", Value::chr("09:30:00")}},
      {{"LOG", Value::chr("1001")},
       {"CUSTOMER", Value::num(1)},
       {"INVOICE", Value::num(501)},
       {"SHIPNAME", Value::chr("Acme Plant 2")},
       {"SHIPADDR1", Value::chr("5 Mill Rd")},
       {"SHIPADDR2", Value::chr("")},
       {"SHIPCITY", Value::chr("Peoria")},
       {"SHIPSTATE", Value::chr("IL")},
       {"SHIPZIP", Value::chr("61602")},
       {"PHONE", Value::chr("(309)555-0123")},
       {"TERMS", Value::chr("NET 30 DAYS NO DISC")},
       {"SHIPPER", Value::chr("UPS GROUND")},
       {"FOB", Value::chr("ORIGIN")},
       {"PROMISED", Value::date(day(2024, 3, 15))},
       {"DATE", Value::date(day(2024, 3, 1))},
       {"TIME", Value::chr("14:05:09")},
       {"BY", Value::chr("KELDWIN123")},
       {"SALESPER", Value::chr("JD")},
       {"CUST_PO", Value::chr("PO-778")},
       {"SUBTOTAL", Value::num(1234.5, 2)},
       {"FREIGHT", Value::num(12.25, 2)},
       {"COD", Value::num(0, 2)},
       {"ZONE", Value::chr("Z4")},
       {"WEIGHT", Value::num(15.125, 3)},
       {"BUNDLE", Value::chr("2 PAL")},
       {"COMMENT", Value::chr("Leave at the loading dock")}},
      {{"LOG", Value::chr("1003")}, {"CUSTOMER", Value::num(9)}, {"SHIPNAME", Value::chr("No Customer")}},
  };
}

// Logs 1001 and 1002 get one line each; header 1003 has none, and its customer 9 has no record in
// make_all.
std::vector<Fields> sample_lines() {
  return {
      {{"LOG", Value::chr("1001")},
       {"ITEM", Value::chr("WIDGET")},
       {"DESC", Value::chr("Blue widget")},
       {"QTY", Value::num(12)},
       {"CUSTOMER", Value::num(1)}},
      {{"LOG", Value::chr("1002")},
       {"ITEM", Value::chr("BOLT")},
       {"DESC", Value::chr("Hex bolt")},
       {"QTY", Value::num(500)},
       {"CUSTOMER", Value::num(2)}},
  };
}

}  // namespace kova::test
