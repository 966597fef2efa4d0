/*
 * Draws the utilities menu, runs the picked utility and comes back to the menu until it is left.
 * The pick travels through the public variable OPT1, which the menu loop writes after each choice
 * and reads to place the highlight. Each utility runs between a save and a restore of the screen,
 * and the loop then closes the tables, so the next one starts with none open.
 */
#include "utilities/misc.h"

#include <string>

#include "help/kovahelp.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "utilities/browseit.h"
#include "utilities/fcopy2.h"
#include "utilities/fdelete.h"
#include "utilities/fmodydb.h"
#include "utilities/fsort.h"
#include "utilities/packit.h"
#include "utilities/proclist.h"
#include "utilities/text_files.h"

namespace kova::utilities {

namespace {

void draw_menu_frame(Runtime& rt) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(1, 0, 24, 21);
  rt.screen.box(1, 0, 24, 21, BoxLine::Double);
  // 22 characters, one for each column from 0 to 21, so the end pieces fall on the box's sides.
  const std::string connector = '\xC7' + std::string(20, '\xC4') + '\xB6';
  rt.screen.say(3, 0, connector);
  rt.screen.say(22, 0, connector);
  shell::use_colour(rt, "INVERSE2");
  rt.screen.say(2, 1, "   MISC ROUTINES    ");
  shell::use_colour(rt, "INVERSE1");
  rt.screen.say(23, 1, "   Select Option    ");
}

void run_entry(Runtime& rt, int opt1) {
  using namespace misc_entry;
  switch (opt1) {
    case kAppend: fappend(rt); break;
    case kBrowse: browseit(rt); break;
    case kCopy: fcopy2(rt); break;
    case kCreate: fmakedb(rt); break;
    case kDelete: fdelete(rt); break;
    case kErase: f_erase(rt); break;
    case kExitToDos: exit_to_dos(rt); break;
    case kIndex: findex(rt); break;
    case kListFields: proclist(rt); break;
    case kPack: packit(rt); break;
    case kModify: fmodydb(rt); break;
    case kRecall: frecall(rt); break;
    case kRun: frun(rt); break;
    case kEditor: editor(rt); break;
    case kSort: fsort(rt); break;
    case kTypeFile: ftypeit(rt); break;
    case kZap: fzap(rt); break;
    default: break;
  }
}

}  // namespace

void bkdoor(Runtime& rt, int opt1) {
  ProcFrame frame(rt, "BKDOOR");
  rt.screen.set_cursor(false);
  // Nothing is drawn for the return entry, so it leaves before the screen is saved.
  if (opt1 == misc_entry::kReturn) return;
  const std::string screen = rt.screen.save();
  run_entry(rt, opt1);
  rt.screen.restore(screen);
}

void misc(Runtime& rt) {
  ProcFrame frame(rt, "MISC");
  rt.vars.declare_public("OPT1");
  rt.vars.set("OPT1", Value::num(misc_entry::kBrowse));
  draw_menu_frame(rt);
  const Value* texts = rt.vars.find("ARRMISC");
  const ArrayPtr items = texts && texts->is_array() ? texts->array_ptr() : std::make_shared<Array>();
  for (;;) {
    shell::use_colour(rt, "WHITE");
    // Set on every pass, as is the colour, so that a utility which changed either does not affect
    // the menu.
    rt.keys.set_key(key::kF1, help::kovahelp_key(rt));
    AchoiceArgs args;
    args.top = 4;
    args.left = 3;
    args.bottom = 21;
    args.right = 19;
    args.items = items;
    const Value* opt1 = rt.vars.find("OPT1");
    // After entry 10 has run, OPT1 is 10 and the menu reopens on it; a missing or non-numeric OPT1
    // falls back to kBrowse.
    args.initial_item = opt1 && opt1->is_num() ? static_cast<int>(opt1->number()) : misc_entry::kBrowse;
    args.initial_row = 0;
    const int choice = rt.achoice(args);
    rt.vars.set("OPT1", Value::num(choice));
    // 0 is Esc. OPT1 has already taken the value by then.
    if (choice == 0 || choice == misc_entry::kReturn) break;
    bkdoor(rt, choice);
    rt.db.close_all();
    rt.db.select(1);
  }
  shell::use_colour(rt, "WHITE");
}

}  // namespace kova::utilities
