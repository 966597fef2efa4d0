// FLOG's dispatch table and the header form of F2 and Enter.
#include "log/flog.h"

#include <string>

#include "log/femp_edit.h"
#include "log/finder.h"
#include "log/fopendb.h"
#include "log/form_frame.h"
#include "log/panels.h"
#include "services/forms/dbedit.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_keys.h"
#include "shell/helpers_screen.h"

namespace kova::shiplog {

namespace {

// Handles the keys of the log header browse and answers each call with a dbedit_result that tells
// the browse to go on, repaint or quit. flog_with is the entry: the idle modes refresh the
// display, and the last key is looked at in exception mode alone. Command keys other than Esc are
// matched before shell::isdata, so finderx gets a character that none of them took.
// flog_edit_header saves the screen around fempedit and restores it afterwards.
void idle(Runtime& rt) {
  rt.keys.set_key(key::kUp, {});
  rt.keys.set_key(key::kDown, {});
  rt.screen.set_cursor(false);
  f_sholog(rt);
  shell::statline2(rt);
}

}  // namespace

void relate_log_to_customers(Runtime& rt) {
  rt.db.select(kLogHeadArea);
  table::Area& headers = rt.db.current();
  // Cleared first, so the customer relation is the only one left however often this is called.
  headers.clear_relations();
  headers.set_relation("customer", "A");
}

int flog_edit_header(Runtime& rt) {
  const std::string screen = rt.screen.save();
  draw_form_frame(rt, {.title = "[ FULL SCREEN EDIT ]", .help = false});
  shell::use_colour(rt, "WHITE");
  fempedit(rt);
  rt.screen.restore(screen);
  f_sholog(rt);
  return dbedit_result::kContinue;
}

int flog_with(Runtime& rt, int mode, int /*column*/, const LogDetailBrowse& details) {
  ProcFrame frame(rt, "FLOG");
  if (mode >= dbedit_mode::kIdle && mode <= dbedit_mode::kEmpty) {
    idle(rt);
    return dbedit_result::kContinue;
  }
  if (mode != dbedit_mode::kException) return dbedit_result::kContinue;
  const int key = rt.keys.lastkey();
  table::Area& headers = rt.db.current();
  // These key codes run downwards, so F5 is the upper bound of the range and F9 the lower.
  if (key <= key::kF5 && key >= key::kF9) {
    finder(rt, 3);
    shell::statline2(rt);
    f_sholog(rt);
    return dbedit_result::kRepaint;
  }
  if (key == key::kF3) {
    if (details) details(rt);
    return dbedit_result::kRepaint;
  }
  if (key == key::kF2 || key == key::kEnter) return flog_edit_header(rt);
  if (key == key::kCtrlN) return flog_new_log(rt);
  // At end of file there is no record to toggle, so the key does nothing.
  if (key == key::kCtrlU) return headers.eof() ? dbedit_result::kContinue : flog_delete_recall(rt);
  if (shell::isdata(key) && !headers.eof() && headers.lastrec() > 0) {
    finderx(rt);
    f_sholog(rt);
    shell::statline2(rt);
    return dbedit_result::kRepaint;
  }
  if (key == key::kEsc) return dbedit_result::kQuit;
  return dbedit_result::kContinue;
}

}  // namespace kova::shiplog
