// DBCHOSE and DBCHOSEZ: the choosers' keys and the new customer of Ctrl-N.
#include "log/dbchose.h"

#include <string>

#include "log/f_append.h"
#include "log/femp_edit.h"
#include "log/finder.h"
#include "log/form_frame.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_keys.h"
#include "shell/helpers_screen.h"

namespace kova::shiplog {

namespace {

// Answers the keys of two DBEDIT choosers. dbchosez takes Ctrl-N for itself and hands everything
// else to dbchose, which searches, ends or continues. For Ctrl-N it saves the screen, draws the
// form and lets add_customer append and edit the record, then puts the chooser back before any
// refusal is shown over it.
void draw_customer_form(Runtime& rt) {
  draw_form_frame(rt, {.title = "[ NEW CUSTOMER - FULL SCREEN EDIT ]", .help = false});
  shell::use_colour(rt, "WHITE");
}

// Over the chooser, in the box of its searches: a refusal, not an error window.
void say_no_number_left(Runtime& rt) {
  const std::string colour = rt.screen.setcolor();
  const std::string under = rt.screen.save(14, 10, 16, 72);
  shell::use_colour(rt, "GREEN");
  rt.screen.clear_rect(14, 10, 16, 72);
  rt.screen.box(14, 10, 16, 72);
  rt.screen.say(16, 62, "KELDWIN");
  rt.screen.say(15, 12, "SORRY, EVERY CUSTOMER NUMBER IS IN USE! ");
  shell::ttone(rt, 3223, 1);
  rt.keys.inkey(2.0);
  rt.screen.restore(14, 10, 16, 72, under);
  rt.screen.setcolor(colour);
}

}  // namespace

// Modes 0 to 3 bring no key to act on, so they only unbind Up and Down and redraw the status line.
int dbchose(Runtime& rt, int mode, int /*column*/) {
  ProcFrame frame(rt, "DBCHOSE");
  if (mode >= 0 && mode <= 3) {
    rt.keys.set_key(key::kUp, {});
    rt.keys.set_key(key::kDown, {});
    shell::statline2(rt);
    return 1;
  }
  const int key = rt.keys.lastkey();
  table::Area& area = rt.db.current();
  // INKEY codes fall from F2 on: F5 is -4 and F9 is -8, so F5 is the upper bound.
  if (key <= key::kF5 && key >= key::kF9) {
    finder(rt, 3);
    shell::statline2(rt);
    return 2;
  }
  // At end of file or in an empty table a typed character is ignored and the chooser continues.
  if (shell::isdata(key) && !area.eof() && area.lastrec() > 0) {
    finderx(rt);
    shell::statline2(rt);
    return 2;
  }
  if (key == key::kEsc || key == key::kEnter) return 0;
  return 1;
}

CustomerAdded add_customer(Runtime& rt) {
  table::Area& area = rt.db.current();
  area.set_order(1);
  // The number and the date are stored while the append's file lock is held, so a
  // station adding a customer at the same moment counts this one.
  double next = 0;
  // Leaves f_append from inside its callback, keeping "no number" apart from the false that means
  // not locked.
  struct NoNumberLeft {};
  try {
    const bool added = f_append(
        rt,
        [&rt, &next](table::Area& a) {
          const table::FieldDesc& desc = a.table().fields()[static_cast<size_t>(a.table().field_index("CUSTOMER"))];
          a.replace({{"CUSTOMER", Value::num(next, desc.len, desc.dec)}, {"DATE", rt.eval("DATE()")}});
        },
        [&next](table::Area& a) {
          // Runs before the callback above it, which stores the `next` found here.
          next = next_free_number(a, "CUSTOMER");
          if (next == 0) throw NoNumberLeft{};
        });
    if (!added) return CustomerAdded::NotLocked;
  } catch (const NoNumberLeft&) {
    return CustomerAdded::NoNumberLeft;
  }
  // Queued before the form opens, since fempedit returns only after the editing; later, the key
  // would reach the chooser.
  rt.keys.keyboard(std::string(1, static_cast<char>(key::kDown)));
  fempedit(rt);
  return CustomerAdded::Added;
}

int dbchosez(Runtime& rt, int mode, int column) {
  // Tested before LASTKEY(), which can still hold a Ctrl-N already handled and would add a second
  // customer.
  if (mode >= 0 && mode <= 3) return dbchose(rt, mode, column);
  if (rt.keys.lastkey() != key::kCtrlN) return dbchose(rt, mode, column);
  ProcFrame frame(rt, "DBCHOSEZ");
  const std::string screen = rt.screen.save();
  draw_customer_form(rt);
  const CustomerAdded added = add_customer(rt);
  rt.screen.restore(screen);
  if (added == CustomerAdded::NoNumberLeft) say_no_number_left(rt);
  shell::statline2(rt);
  return 2;
}

}  // namespace kova::shiplog
