// The values of the log panels: what the header (B), its customer (A) and the detail
// line (C) hold, each in a field of fixed width so no old value shows through.
#include <array>
#include <string>
#include <string_view>

#include "log/fopendb.h"
#include "log/panels.h"
#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::shiplog {

namespace {

constexpr int kAddressWidth = 30;

Value field(Runtime& rt, std::string_view aliased_name) { return rt.eval(aliased_name); }

std::string text_field(Runtime& rt, std::string_view aliased_name) {
  const Value v = field(rt, aliased_name);
  return v.is_text() ? v.text() : std::string();
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A value in a field of `width` columns: texts cut or padded, other values in their
// display form over blanks.
void say_in_width(Runtime& rt, int row, int col, const Value& v, int width) {
  if (v.is_text()) {
    rt.screen.say(row, col, shell::pad(v.text(), width));
    return;
  }
  rt.screen.say(row, col, std::string(static_cast<size_t>(width), ' '));
  rt.screen.say(row, col, v);
}

struct Address {
  std::string line2, city, state, zip, phone;
  bool record = true;  // false at the end of the table: no record, no comma
};

// "City, ST zip" (", " for a record whose three are blank); nothing past the end of
// the table.
std::string city_line(const Address& a) {
  if (!a.record) return {};
  return std::string(text::rtrim(a.city)) + ", " + std::string(text::rtrim(a.state)) + " " + a.zip;
}

// Address lines 3 and 4: without a second street line the city line moves up and
// the phone fills line 4.
std::array<std::string, 2> last_address_lines(const Address& a) {
  if (blank(a.line2)) return {city_line(a), a.phone};
  return {a.line2, city_line(a)};
}

Address bill_to(Runtime& rt) {
  return {text_field(rt, "A->ADDR2"), text_field(rt, "A->CITY"),  text_field(rt, "A->STATE"),
          text_field(rt, "A->ZIP"),   text_field(rt, "A->PHONE"), !rt.db.area(kCustomerArea).eof()};
}

Address ship_to(Runtime& rt) {
  return {text_field(rt, "B->SHIPADDR2"), text_field(rt, "B->SHIPCITY"), text_field(rt, "B->SHIPSTATE"),
          text_field(rt, "B->SHIPZIP"),   text_field(rt, "B->PHONE"),    !rt.db.area(kLogHeadArea).eof()};
}

void draw_addresses(Runtime& rt) {
  Screen& s = rt.screen;
  s.say(3, 9, shell::pad(text_field(rt, "A->NAME"), kAddressWidth));
  s.say(3, 46, shell::pad(text_field(rt, "B->SHIPNAME"), kAddressWidth));
  s.say(4, 9, shell::pad(text_field(rt, "A->ADDR1"), kAddressWidth));
  s.say(4, 46, shell::pad(text_field(rt, "B->SHIPADDR1"), kAddressWidth));
  const auto bill = last_address_lines(bill_to(rt));
  const auto ship = last_address_lines(ship_to(rt));
  for (int i = 0; i < 2; ++i) {
    s.say(5 + i, 9, shell::pad(bill[static_cast<size_t>(i)], kAddressWidth));
    s.say(5 + i, 46, shell::pad(ship[static_cast<size_t>(i)], kAddressWidth));
  }
}

// Blinks once the promised day has come; a header without a promised date is due.
void draw_promised(Runtime& rt) {
  const Value promised = field(rt, "B->PROMISED");
  const LocalTime now = rt.os.clock.now();
  const DayNumber today = date::from_ymd(now.year, now.month, now.day);
  const DayNumber due = promised.is_date() ? promised.day() : 0;
  shell::use_colour(rt, today >= due ? "WBLINK" : "CYAN");
  say_in_width(rt, 7, 69, promised, 8);
}

struct PanelValue {
  int row, col;
  std::string_view name;
  int width;                 // texts and dates
  std::string_view picture;  // numbers
};

constexpr std::array<PanelValue, 16> kHeaderValues = {{
    {2, 8, "B->LOG", 12, ""},
    {2, 30, "B->INVOICE", 0, "999999"},
    {2, 48, "B->CUSTOMER", 0, "999999"},
    {2, 61, "B->DATE", 8, ""},
    {2, 70, "B->TIME", 8, ""},
    {7, 10, "B->TERMS", 10, ""},
    {7, 30, "B->SHIPPER", 10, ""},
    {7, 46, "B->FOB", 10, ""},
    {8, 13, "B->SUBTOTAL", 0, "9999999.99"},
    {8, 33, "B->FREIGHT", 0, "9999999.99"},
    {8, 49, "B->COD", 0, "9999999.99"},
    {8, 64, "B->WEIGHT", 0, "99999.9999"},
    {9, 9, "B->ZONE", 6, ""},
    {9, 31, "B->BUNDLE", 6, ""},
    {9, 47, "B->CUST_PO", 15, ""},
    {9, 70, "B->BY", 8, ""},
}};
constexpr std::array<PanelValue, 2> kHeaderRow10 = {{
    {10, 12, "B->COMMENT", 50, ""},
    {10, 74, "B->SALESPER", 4, ""},
}};
constexpr std::array<PanelValue, 3> kDetailRow10 = {{
    {10, 9, "C->ITEM", 12, ""},
    {10, 28, "C->DESC", 30, ""},
    {10, 64, "C->QTY", 0, "999999.999"},
}};

void draw_value(Runtime& rt, const PanelValue& p) {
  const Value v = field(rt, p.name);
  if (!p.picture.empty() && v.is_num())
    rt.screen.say(p.row, p.col, v, p.picture);
  else
    say_in_width(rt, p.row, p.col, v, p.width > 0 ? p.width : static_cast<int>(p.picture.size()));
}

}  // namespace

void draw_log_panel_values(Runtime& rt, LogPanel panel) {
  draw_promised(rt);
  shell::use_colour(rt, "WHITE");
  for (const PanelValue& p : kHeaderValues) draw_value(rt, p);
  draw_addresses(rt);
  if (panel == LogPanel::Header)
    for (const PanelValue& p : kHeaderRow10) draw_value(rt, p);
  else
    for (const PanelValue& p : kDetailRow10) draw_value(rt, p);
}

}  // namespace kova::shiplog
