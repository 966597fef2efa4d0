// The item entry: item chooser, the cost, price and quantity box, and the new line
// filled from the item and the header.
#include "log/item_entry.h"

#include <string>
#include <utility>
#include <vector>

#include "log/dbchose.h"
#include "log/f_append.h"
#include "log/femp_edit.h"
#include "log/fopendb.h"
#include "log/form_frame.h"
#include "log/logger.h"
#include "log/totals_fit.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"

namespace kova::shiplog {

namespace {

constexpr char kDown = 24;
constexpr const char* kAmountPicture = "999999.999";
// The item's own COST and PRICE fields are current while the box is shown, so the
// inputs name memory variables.
constexpr const char* kCostVar = "M->XTEMP1";
constexpr const char* kPriceVar = "M->XTEMP2";
constexpr const char* kQtyVar = "M->XTEMP3";

Value field(table::Area& area, const char* name) {
  table::Table& t = area.table();
  return t.get(t.field_index(name));
}

double as_number(const Value& v) { return v.is_num() ? v.number() : 0; }

std::vector<std::string> field_names(const table::Area& area) {
  std::vector<std::string> names;
  for (int i = 1; i <= area.fcount(); ++i) names.push_back(area.field_name(i));
  return names;
}

void draw_item_chooser_frame(Runtime& rt) {
  draw_chooser_frame(rt, {.top = 11,
                          .title = "[ ADD INVENTORY ITEMS ]",
                          .keys = "Esc (Exit/Abort)   F1 (Help)   Enter/Return (Select)",
                          .find_keys = "Find:   F5 (Item)   F6 (Desc)   F7 (Vendor)   F8 (VendItem)   F9 (Type)"});
  shell::use_colour(rt, "WHITE");
}

void draw_amount_box(Runtime& rt, table::Area& items) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(12, 10, 20, 70);
  rt.screen.box(12, 10, 20, 70, block_frame());
  shell::use_colour(rt, "INVERSE1");
  rt.screen.clear_rect(22, 0, 23, 79);
  rt.screen.say(22, 0, "Esc (Exit/Abort)   F1 (Help)   PgUp/PgDn (Save & Exit)");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, "[ ENTER COST, PRICE & QTY ]", 11);
  rt.screen.say(22, 31, "PgUp/PgDn");
  shell::use_colour(rt, "GREEN");
  rt.screen.say(13, 12, "Item:                Desc:");
  rt.screen.say(14, 12, "Onhand:              OnOrder:              BO:");
  shell::use_colour(rt, "WHITE");
  rt.screen.say(13, 18, field(items, "ITEM").text().substr(0, 12));
  rt.screen.say(13, 39, field(items, "DESC").text().substr(0, 30));
  rt.screen.say(14, 20, field(items, "ONHAND"), kAmountPicture);
  rt.screen.say(14, 42, field(items, "ONORDER"), kAmountPicture);
  rt.screen.say(14, 59, field(items, "BO"), kAmountPicture);
}

struct Amounts {
  Value cost, price, qty;
};

// The box's READ, started on the quantity; false when it was left with Esc.
bool ask_amounts(Runtime& rt, table::Area& items, Amounts& out) {
  rt.vars.declare_private("XTEMP1", field(items, "COST"));
  rt.vars.declare_private("XTEMP2", field(items, "PRICE"));
  rt.vars.declare_private("XTEMP3", Value::num(1));
  rt.screen.set_cursor(true);
  rt.keys.keyboard(std::string(2, kDown));
  GetOptions opts;
  opts.picture = kAmountPicture;
  rt.at_say_get(16, 12, " Cost: ", kCostVar, opts);
  rt.at_say_get(17, 12, "Price: ", kPriceVar, opts);
  rt.at_say_get(18, 12, "  Qty: ", kQtyVar, opts);
  const ReadResult r = rt.read();
  rt.screen.set_cursor(false);
  if (r.escaped || r.last_key == key::kEsc) return false;
  out = {*rt.vars.find("XTEMP1"), *rt.vars.find("XTEMP2"), *rt.vars.find("XTEMP3")};
  return true;
}

// Whether the header totals hold what the line would add, taken from the values as
// stored (whole quantity, price in cents). The weight is checked as quantity x unit
// weight, the total the header's WEIGHT stands for, whichever way the form adds it.
bool room_for_line(Runtime& rt, table::Area& items, const LogHeaderRef& header, const Amounts& a,
                   const ItemSums& added_to, const ItemSums& sums) {
  const double qty = stored_value(rt, "QTY", as_number(a.qty));
  const double amount = qty * stored_value(rt, "PRICE", as_number(a.price));
  const Value taxable = field(items, "TAXABLE");
  const double tax = taxable.is_logic() && taxable.truth() ? amount * header.taxrate : 0;
  return totals_fit(rt, {.subtotal = added_to.subtotal + sums.subtotal + amount,
                         .taxes = added_to.taxes + sums.taxes + tax,
                         .weight = added_to.weight + sums.weight + qty * as_number(field(items, "WEIGHT"))});
}

// A line appended and filled from the item, the header and the amounts typed; the
// sums grow by what was stored, so a quantity typed with decimals counts as the whole
// number the line holds.
void append_line(Runtime& rt, table::Area& items, const LogHeaderRef& header, const Amounts& a,
                 const ItemSums& added_to, ItemSums& sums) {
  std::vector<std::pair<std::string, Value>> values = {{"DATE", rt.eval("DATE()")}};
  for (const char* name : {"CLASS", "ITEM", "DESC", "DESC2", "WEIGHT", "TAXABLE"})
    values.emplace_back(name, field(items, name));
  values.emplace_back("LOG", Value::chr(header.log));
  values.emplace_back("INVOICE", header.invoice);
  values.emplace_back("CUSTOMER", header.customer);
  // Stored with the fields' decimals: the quantity as a whole number.
  values.emplace_back("QTY", Value::num(as_number(a.qty), 0));
  values.emplace_back("COST", Value::num(as_number(a.cost), 2));
  values.emplace_back("PRICE", Value::num(as_number(a.price), 2));

  if (!room_for_line(rt, items, header, a, added_to, sums)) {
    refuse_oversized_line(rt);
    return;
  }

  rt.db.select(kLogDetArea);
  if (!f_append(rt)) return;
  table::Area& lines = rt.db.current();
  lock_record_retrying(rt, lines);
  lines.replace(values);
  lines.unlock();
  lines.commit();

  const double qty = as_number(field(lines, "QTY"));
  const double amount = qty * as_number(field(lines, "PRICE"));
  const Value taxable = field(lines, "TAXABLE");
  ++sums.lines;
  sums.subtotal += amount;
  if (taxable.is_logic() && taxable.truth()) sums.taxes += amount * header.taxrate;
  const double unit_weight = as_number(field(lines, "WEIGHT"));
  sums.weight += qty * unit_weight;
  sums.unit_weights += unit_weight;
}

}  // namespace

LogHeaderRef current_header(Runtime& rt) {
  table::Area& headers = rt.db.area(kLogHeadArea);
  if (headers.eof()) return {};
  return {field(headers, "LOG").text(), field(headers, "INVOICE"), field(headers, "CUSTOMER"),
          as_number(field(headers, "TAXRATE"))};
}

ItemSums item_entry(Runtime& rt, const LogHeaderRef& header, const ItemSums& added_to) {
  ItemSums sums;
  rt.db.select(kInvArea);
  table::Area& items = rt.db.current();
  items.set_order(1);
  if (items.eof()) items.go_top();
  draw_item_chooser_frame(rt);
  const std::vector<std::string> names = field_names(items);
  DbeditStyle style;
  style.heading_sep = std::string(kLogHeadingSep);
  style.column_sep = std::string(kLogColumnSep);
  for (;;) {
    shell::use_colour(rt, "WHITE");
    shell::statline2(rt);
    rt.dbedit(
        kLogBrowseTop, kLogBrowseLeft, kLogBrowseBottom, kLogBrowseRight, names,
        [&rt](int mode, int column) { return dbchose(rt, mode, column); }, style);
    // An empty inventory has no item to take, whatever key ended the chooser.
    if (rt.keys.lastkey() == key::kEsc || items.eof()) break;
    const std::string screen = rt.screen.save();
    draw_amount_box(rt, items);
    Amounts amounts;
    if (ask_amounts(rt, items, amounts)) append_line(rt, items, header, amounts, added_to, sums);
    rt.db.select(kInvArea);
    rt.keys.keyboard(std::string(1, kDown));
    rt.screen.restore(screen);
  }
  return sums;
}

}  // namespace kova::shiplog
