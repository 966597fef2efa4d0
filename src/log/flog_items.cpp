// The item entry: the item chooser, the cost, price and quantity input, the new line.
#include "log/flog_items.h"

#include <string>
#include <vector>

#include "log/dbchose.h"
#include "log/f_append.h"
#include "log/femp_edit.h"
#include "log/fopendb.h"
#include "log/logger.h"
#include "services/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"

namespace kova {

namespace {

// Lets the operator pick inventory items one after another, turns each confirmed pick into a
// detail line of the current log, and adds up what the lines come to. log_item_entry loops over
// the chooser; a pick opens the amount box, ask_amounts collects cost, price and quantity, and
// add_line appends and fills the record. The selected area matters: the chooser works on
// inventory, add_line switches to the detail lines, and the loop switches back before the next
// round.
constexpr int kDown = 24, kEsc = 27;
const char* const kAmountPicture = "999999.999";

std::string blocks() { return std::string(8, static_cast<char>(219)); }

std::vector<std::string> field_names(const table::Area& area) {
  std::vector<std::string> names;
  // field_name counts from 1, so fcount() itself is included.
  for (int i = 1; i <= area.fcount(); ++i) names.push_back(area.field_name(i));
  return names;
}

DbeditStyle log_separators() {
  DbeditStyle style;
  style.heading_sep = std::string(kLogHeadingSep);
  style.column_sep = std::string(kLogColumnSep);
  return style;
}

void draw_chooser_frame(Runtime& rt) {
  use_colour(rt, "BLUE");
  rt.screen.clear_rect(11, 0, 24, 79);
  rt.screen.box(11, 0, 21, 79, blocks());
  use_colour(rt, "INVERSE1");
  rt.screen.clear_rect(22, 0, 23, 79);
  rt.screen.say(22, 0, "Esc (Exit/Abort)   F1 (Help)   Enter/Return (Select)");
  rt.screen.say(23, 0, "Find:   F5 (Item)   F6 (Desc)   F7 (Vendor)   F8 (VendItem)   F9 (Type)");
  use_colour(rt, "INVERSE");
  center1(rt, "[ ADD INVENTORY ITEMS ]", 11);
  rt.screen.say(22, 31, "Enter/Return");
  use_colour(rt, "WHITE");
}

std::string text_of(const Value& v) { return v.is_text() ? v.text() : std::string(); }
// A value that is not numeric counts as 0, so it adds nothing to a sum.
double number_of(const Value& v) { return v.is_num() ? v.number() : 0; }

void draw_amount_box(Runtime& rt) {
  use_colour(rt, "BLUE");
  rt.screen.clear_rect(12, 10, 20, 70);
  rt.screen.box(12, 10, 20, 70, blocks());
  use_colour(rt, "INVERSE1");
  rt.screen.clear_rect(22, 0, 23, 79);
  rt.screen.say(22, 0, "Esc (Exit/Abort)   F1 (Help)   PgUp/PgDn (Save & Exit)");
  use_colour(rt, "INVERSE");
  center1(rt, "[ ENTER COST, PRICE & QTY ]", 11);
  rt.screen.say(22, 31, "PgUp/PgDn");
  use_colour(rt, "GREEN");
  rt.screen.say(13, 12, "Item:                Desc:");
  rt.screen.say(14, 12, "Onhand:              OnOrder:              BO:");
  use_colour(rt, "WHITE");
  rt.screen.say(13, 18, text_of(rt.eval("D->ITEM")).substr(0, 12));
  rt.screen.say(13, 39, text_of(rt.eval("D->DESC")).substr(0, 30));
  rt.screen.say(14, 20, rt.eval("TRANSFORM(D->ONHAND, \"999999.999\")").text());
  rt.screen.say(14, 42, rt.eval("TRANSFORM(D->ONORDER, \"999999.999\")").text());
  rt.screen.say(14, 59, rt.eval("TRANSFORM(D->BO, \"999999.999\")").text());
}

struct Amounts {
  double cost = 0, price = 0, qty = 0;
};

// The input starts on the quantity; false when it was left with Esc.
bool ask_amounts(Runtime& rt, Amounts& out) {
  // Cost and price are offered from the chosen item and can be changed for this line; the
  // inventory record itself is not written.
  rt.vars.declare_private("XCOST", Value::num(number_of(rt.eval("D->COST")), 10, 2));
  rt.vars.declare_private("XPRICE", Value::num(number_of(rt.eval("D->PRICE")), 10, 2));
  rt.vars.declare_private("XQTY", Value::num(1, 10, 3));
  rt.screen.set_cursor(true);
  // Queued ahead of the READ, the two Down keys carry the cursor past Cost and Price to Qty.
  rt.keys.keyboard(std::string(2, static_cast<char>(kDown)));
  GetOptions amount;
  amount.picture = kAmountPicture;
  rt.at_say_get(16, 12, " Cost: ", "M->XCOST", amount);
  rt.at_say_get(17, 12, "Price: ", "M->XPRICE", amount);
  rt.at_say_get(18, 12, "  Qty: ", "M->XQTY", amount);
  const ReadResult result = rt.read();
  rt.screen.set_cursor(false);
  // Leaving with Esc keeps `out` untouched, and the caller then appends no line.
  if (result.escaped || result.last_key == kEsc) return false;
  // The variables were declared above, so find has something to return for each of the three
  // names.
  out.cost = number_of(*rt.vars.find("XCOST"));
  out.price = number_of(*rt.vars.find("XPRICE"));
  out.qty = number_of(*rt.vars.find("XQTY"));
  return true;
}

// Appends and fills one line; the sums grow by what was stored, so a quantity typed
// with decimals counts as the whole number the line holds.
void add_line(Runtime& rt, const Amounts& amounts, ItemSums& sums) {
  rt.db.select(kLogDetArea);
  table::Area& lines = rt.db.current();
  // When the file lock or the append fails, no line is stored and the sums stay as they were. On
  // success the file lock is already released, so the new record needs its own lock before it is
  // filled.
  if (!f_append(rt)) return;
  lock_record_retrying(rt, lines);
  struct Unlock {
    table::Area& a;
    ~Unlock() { a.unlock(); }
  } unlock{lines};
  // The item's description, class, weight and tax flag are copied from D, and LOG, INVOICE and
  // CUSTOMER from the header in B, which ties the line to its log.
  lines.replace({{"DATE", rt.eval("DATE()")},
                 {"CLASS", rt.eval("D->CLASS")},
                 {"ITEM", rt.eval("D->ITEM")},
                 {"DESC", rt.eval("D->DESC")},
                 {"DESC2", rt.eval("D->DESC2")},
                 {"WEIGHT", rt.eval("D->WEIGHT")},
                 {"TAXABLE", rt.eval("D->TAXABLE")},
                 {"LOG", rt.eval("B->LOG")},
                 {"INVOICE", rt.eval("B->INVOICE")},
                 {"CUSTOMER", rt.eval("B->CUSTOMER")},
                 {"QTY", Value::num(amounts.qty, 0)},
                 {"COST", Value::num(amounts.cost, 2)},
                 {"PRICE", Value::num(amounts.price, 2)}});
  lines.commit();
  const double qty = number_of(rt.eval("C->QTY"));
  const double amount = qty * number_of(rt.eval("C->PRICE"));
  const Value taxable = rt.eval("C->TAXABLE");
  // A line that is not taxable gets rate 0. With a stored QTY of 3, a PRICE of 10.50 and a TAXRATE
  // of 0.05, the amount is 31.50 and the tax 1.575, which is added unrounded.
  const double rate = taxable.is_logic() && taxable.truth() ? number_of(rt.eval("B->TAXRATE")) : 0;
  const double unit_weight = number_of(rt.eval("C->WEIGHT"));
  sums.subtotal += amount;
  sums.taxes += amount * rate;
  sums.weight += qty * unit_weight;
}

}  // namespace

ItemSums log_item_entry(Runtime& rt) {
  ItemSums sums;
  rt.db.select(kInvArea);
  rt.db.current().set_order(1);
  // An area left at end of file has no record to start the chooser on, so it begins at the top.
  if (rt.db.current().eof()) rt.db.current().go_top();
  draw_chooser_frame(rt);
  const std::vector<std::string> names = field_names(rt.db.current());
  const DbeditStyle style = log_separators();
  for (;;) {
    use_colour(rt, "WHITE");
    shell::statline2(rt);
    rt.dbedit(12, 1, 19, 78, names, [&rt](int mode, int column) { return dbchose(rt, mode, column); }, style);
    // Esc in the chooser is the way out of the loop. In the amount box it drops just that item, as
    // lastkey is tested only after the chooser has run again.
    if (rt.keys.lastkey() == kEsc) break;
    // The frame is drawn once, before the loop, so the chooser's screen is kept here and put back
    // after the amount box has covered it.
    const std::string screen = rt.screen.save();
    draw_amount_box(rt);
    Amounts amounts;
    if (ask_amounts(rt, amounts)) add_line(rt, amounts, sums);
    rt.db.select(kInvArea);
    // Waits in the queue for the next dbedit, which moves on to the following item whether or not
    // a line was added.
    rt.keys.keyboard(std::string(1, static_cast<char>(kDown)));
    rt.screen.restore(screen);
  }
  return sums;
}

}  // namespace kova
