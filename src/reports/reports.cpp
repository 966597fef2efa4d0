/*
 * Runs the reports menu as a loop. The frame is drawn once and its area saved; each pass restores
 * that area, repaints the key line and lets achoice pick an item, which run_item carries out. The
 * steps share public variables: ARRTEMP holds the item texts, OPT1 the last choice and XPSTRING
 * the set-up string that sendcodes reads ahead of a report.
 */
#include "reports/reports.h"

#include <array>
#include <string>

#include "printer/pdriver.h"
#include "reports/print_dialog.h"
#include "reports/report_entries.h"
#include "reports/setprnt.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/settings.h"

namespace kova::reports {

namespace {

constexpr std::array<const char*, 6> kItems = {
    "Printer Setup", "Shipping Log Header Reports", "Shipping Log Detail Reports", "Customer Address Labels",
    "Config Status", "View Reports On Screen"};
// Must not drop below the number of texts in kItems, since menu_items writes one slot for each of
// them without a check.
constexpr int kMenuSlots = 13;

void draw_frame(Runtime& rt) {
  Screen& s = rt.screen;
  shell::use_colour(rt, "RED");
  s.say(0, 43, "REPORTS");
  shell::use_colour(rt, "BLUE");
  s.clear_rect(1, 0, 13, 30);
  s.box(1, 0, 13, 30, BoxLine::Double);
  shell::use_colour(rt, "INVERSE");
  s.say(2, 1, "  KOVA SHIPPING LOG REPORTS  ");
  shell::use_colour(rt, "INVERSE1");
  s.say(12, 1, "        SELECT REPORT        ");
}

// The whole line goes out in green, then the key names are written over it in white. Their columns
// must follow the text: it starts at column 1 and "Enter/Return" comes 13 characters later, hence
// column 14.
void draw_key_line(Runtime& rt) {
  Screen& s = rt.screen;
  shell::use_colour(rt, "GREEN");
  s.clear_to_end_of_row(24, 0);
  s.say(24, 1, "Esc (Exit)   Enter/Return (Select Report Option)");
  shell::use_colour(rt, "WHITE");
  s.say(24, 1, "Esc");
  s.say(24, 14, "Enter/Return");
}

Value menu_items() {
  Value items = Value::array(kMenuSlots);
  for (size_t i = 0; i < kItems.size(); ++i) items.elements()[i] = Value::chr(kItems[i]);
  return items;
}

void run_item(Runtime& rt, int item) {
  // Printer set-up returns before sendcodes, so the set-up string is sent only ahead of items 2 to
  // 6.
  if (item == 1) {
    rt.vars.set("XPSTRING", Value::chr(""));
    printer::pdriver(rt);
    return;
  }
  sendcodes(rt);
  switch (item) {
    case 2: report1(rt); break;
    case 3: report2(rt); break;
    case 4: labels(rt); break;
    case 5: cfrpt(rt); break;
    case 6: viewrpt(rt); break;
    default: break;
  }
}

}  // namespace

void reports(Runtime& rt) {
  ProcFrame frame(rt, "REPORTS");
  for (const char* name : {"OPT", "XTEMP", "TEMP", "TEMP1", "NUM", "X", "XTEMP1", "XSTRING"})
    rt.vars.declare_private(name);
  rt.vars.declare_public("XPSTRING");
  shell::restore_settings(rt, rt.vars.text_of("D_DBLOC") + "KOVALOG.cfg");

  draw_frame(rt);
  rt.vars.declare_public("ARRTEMP");
  rt.vars.set("ARRTEMP", menu_items());
  rt.vars.set("XSTRING", Value::chr(std::string(kRefusedPrintExtensions)));
  rt.vars.set("XPSTRING", Value::chr(""));
  // Taken after draw_frame, so that restoring it brings the empty frame back over whatever a
  // report left in columns 0 to 30.
  const std::string scrn2 = rt.screen.save(1, 0, 23, 30);
  rt.vars.declare_public("OPT1");
  rt.vars.set("OPT1", Value::num(1));

  for (;;) {
    rt.screen.restore(1, 0, 23, 30, scrn2);
    draw_key_line(rt);
    shell::use_colour(rt, "WHITE");
    rt.screen.set_cursor(false);
    AchoiceArgs args;
    args.top = 3;
    args.left = 2;
    args.bottom = 11;
    args.right = 29;
    args.items = rt.vars.find("ARRTEMP")->array_ptr();
    args.selectable = Value::logic(true);
    const Value* opt1 = rt.vars.find("OPT1");
    // OPT1 is public and may be altered while a report runs, so a missing or non-numeric value
    // falls back to the first item.
    args.initial_item = opt1 != nullptr && opt1->is_num() ? static_cast<int>(opt1->number()) : 1;
    const int choice = rt.achoice(args);
    rt.vars.set("OPT1", Value::num(choice));
    if (rt.keys.lastkey() == key::kEsc || choice == 0) break;
    run_item(rt, choice);
    // The waiting Down key moves the highlight on when the list reopens: after item 2 it comes to
    // rest on item 3.
    rt.keys.keyboard(std::string(1, static_cast<char>(key::kDown)));
  }

  shell::use_colour(rt, "WHITE");
  // Seven blanks wipe the "REPORTS" title, which lies in row 0, outside the saved area.
  rt.screen.say(0, 43, std::string(7, ' '));
  rt.screen.restore(1, 0, 23, 30, scrn2);
  rt.screen.clear_to_end_of_row(24, 0);
}

}  // namespace kova::reports
