// Ctrl-N of the header browse: a customer chosen, a header appended with its defaults
// and numbered under the append's file lock, edited, then filled with items.
#include <string>
#include <vector>

#include "log/dbchose.h"
#include "log/f_append.h"
#include "log/femp_edit.h"
#include "log/flog.h"
#include "log/fopendb.h"
#include "log/form_frame.h"
#include "log/item_entry.h"
#include "log/logger.h"
#include "log/panels.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::shiplog {

namespace {

// The form starts on the 16th field of LOGHEAD, PROMISED.
constexpr int kDownsToPromised = 15;

struct Unlock {
  table::Area& a;
  ~Unlock() { a.unlock(); }
};

void draw_customer_chooser_frame(Runtime& rt) {
  draw_chooser_frame(rt, {.top = 1,
                          .title = "[ SELECT CUSTOMER/CLIENT ]",
                          .keys = "Esc (Exit/Abort)   Enter/Return (Select)",
                          .find_keys = "Find:  F5 (Customer)   F6 (Name)   F7 (ShipName)   F8 (Phone)   F9 (Zip)"});
}

void draw_header_form_frame(Runtime& rt) {
  draw_form_frame(rt, {.title = "[ FULL SCREEN EDIT ]", .title_colour = "INVERSE1"});
  shell::use_colour(rt, "WHITE");
}

// False when the chooser ended with Esc or on no customer.
bool choose_customer(Runtime& rt) {
  const Value wanted = rt.eval("B->CUSTOMER");
  rt.db.select(kCustomerArea);
  table::Area& customers = rt.db.current();
  customers.set_order(1);
  if (!customers.seek(wanted)) customers.go_top();
  std::vector<std::string> names;
  for (int i = 1; i <= customers.fcount(); ++i) names.push_back(customers.field_name(i));
  shell::use_colour(rt, "WHITE");
  shell::statline2(rt);
  DbeditStyle style;
  style.heading_sep = std::string(kLogHeadingSep);
  style.column_sep = std::string(kLogColumnSep);
  rt.dbedit(
      2, 1, 20, 78, names, [&rt](int mode, int column) { return dbchosez(rt, mode, column); }, style);
  return rt.keys.lastkey() != key::kEsc && !rt.db.area(kCustomerArea).eof();
}

std::string text_of(const Value& v) { return v.is_text() ? v.text() : std::string(); }

bool empty_text(const Value& v) { return shell::alltrim(text_of(v)).empty(); }

// The defaults a new header takes from its customer; the ship-to block is the
// customer's billing address when it has no ship-to address of its own.
void fill_new_header(Runtime& rt, table::Area& headers) {
  const bool bill_to = empty_text(rt.eval("A->SHIPADDR1"));
  const char* const ship_from[] = {"A->SHIPNAME", "A->SHIPADDR1", "A->SHIPADDR2", "A->SHIPCITY", "A->SHIPSTATE"};
  const char* const bill_from[] = {"A->NAME", "A->ADDR1", "A->ADDR2", "A->CITY", "A->STATE"};
  const char* const ship_to[] = {"SHIPNAME", "SHIPADDR1", "SHIPADDR2", "SHIPCITY", "SHIPSTATE"};
  std::vector<std::pair<std::string, Value>> values;
  values.emplace_back("DATE", rt.eval("DATE()"));
  values.emplace_back("TIME", rt.eval("TIME()"));
  for (int i = 0; i < 5; ++i) {
    Value v = rt.eval(bill_to ? bill_from[i] : ship_from[i]);
    if (i == 3 && v.is_text()) v = Value::chr(v.text().substr(0, 17));
    values.emplace_back(ship_to[i], v);
  }
  for (const char* name :
       {"PHONE", "ATTN", "CUSTOMER", "TYPE", "CLASS", "SALESPER", "TERMS", "SHIPPER", "FOB", "TAXRATE"})
    values.emplace_back(name, rt.eval(std::string("A->") + name));
  values.emplace_back("PROMISED", rt.eval("DATE() + 3"));
  const Value* user = rt.vars.find("THEUSER");
  values.emplace_back("BY", Value::chr(user && user->is_text() ? user->text().substr(0, 10) : std::string()));
  lock_record_retrying(rt, headers);
  Unlock unlock{headers};
  headers.replace(values);
}

// The new header, numbered one above the highest log number while the append's file
// lock is held; false when the table could not be locked.
bool append_header(Runtime& rt) {
  rt.db.select(kLogHeadArea);
  table::Area& headers = rt.db.current();
  if (!f_append_numbered(rt, "LOG")) return false;
  fill_new_header(rt, headers);
  rt.db.commit_all();
  return true;
}

void store_sums(Runtime& rt, const ItemSums& sums) {
  if (sums.subtotal == 0 && sums.taxes == 0 && sums.weight == 0) return;
  rt.db.select(kLogHeadArea);
  table::Area& headers = rt.db.current();
  lock_record_retrying(rt, headers);
  Unlock unlock{headers};
  headers.replace({{"SUBTOTAL", Value::num(sums.subtotal, 2)},
                   {"TAXES", Value::num(sums.taxes, 2)},
                   {"WEIGHT", Value::num(sums.weight, 3)}});
}

void new_log(Runtime& rt) {
  rt.db.area(kLogHeadArea).clear_relations();
  if (!choose_customer(rt)) return;
  if (!append_header(rt)) return;
  draw_header_form_frame(rt);
  rt.keys.keyboard(std::string(kDownsToPromised, static_cast<char>(key::kDown)));
  fempedit(rt);
  if (rt.keys.lastkey() == key::kEsc || empty_text(rt.eval("B->LOG"))) return;
  store_sums(rt, item_entry(rt, current_header(rt)));
}

}  // namespace

int flog_new_log(Runtime& rt) {
  const std::string screen = rt.screen.save();
  draw_customer_chooser_frame(rt);
  new_log(rt);
  rt.screen.restore(screen);
  rt.db.select(kCustomerArea);
  rt.db.current().set_order(1);
  relate_log_to_customers(rt);
  f_sholog(rt);
  return 1;
}

}  // namespace kova::shiplog
