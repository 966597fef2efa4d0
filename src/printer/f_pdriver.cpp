/*
 * Lets the user browse the driver table and pick, edit, add or delete a printer driver.
 * change_default_printer opens the table in its own work area, draws the frame and hands the
 * browser a callback. The browser calls f_pdriver with a mode, and the keys that act on a record
 * are handled under the exception mode alone. The handlers work on the currently selected area, so
 * that selection must hold while the browser runs. A driver made the default travels through the
 * PD_ variables, which the rest of the printer set-up reads.
 */
#include "printer/f_pdriver.h"

#include <string>
#include <vector>

#include "log/femp_edit.h"
#include "printer/fempedit5.h"
#include "printer/pdriver.h"
#include "printer/pdriver_files.h"
#include "services/forms/dbedit.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"
#include "shell/use_net.h"

namespace kova::printer {

namespace {

constexpr int kDriverArea = 8;
constexpr int kEditKey = 141;

// 1 + 76 + 1 characters, so a line said at column 1 ends at column 78 and its tees meet both sides
// of the double box.
std::string separator_line() { return "\xC7" + std::string(76, '\xC4') + "\xB6"; }

void show_default(Runtime& rt) {
  shell::use_colour(rt, "CYAN");
  const std::string label = "Current Default Printer is set to: ";
  rt.screen.say(9, 5, label);
  // The label is 35 characters long, so the name starts at column 40 and its 30 places end at
  // column 69.
  show_printer_name(rt, 9, 5 + static_cast<int>(label.size()));
}

void edit_record(Runtime& rt) {
  Screen& s = rt.screen;
  const std::string saved = s.save();
  shell::use_colour(rt, "BLUE");
  s.clear_rect(1, 0, 23, 79);
  s.box(1, 0, 23, 79, BoxLine::Single);
  shell::use_colour(rt, "GREEN");
  s.clear_to_end_of_row(24, 0);
  s.say(24, 0, " Press   Esc  to Abort,  PgUp/PgDn  to Save and Exit");
  shell::use_colour(rt, "YELLOW");
  s.say(24, 9, "Esc");
  s.say(24, 25, "PgUp/PgDn");
  shell::use_colour(rt, "INVERSE2");
  shell::center1(rt, "[ EDIT PRINTER DRIVER SETUP CODES - FULL SCREEN EDIT ]", 1);
  shell::use_colour(rt, "WHITE");
  // The editor does its own locking and storing. Its result is the same after Esc and after a
  // save, so nothing is tested here.
  fempedit5(rt);
  s.restore(saved);
}

// Enter: the record's trimmed fields become PD_NAME and PD_1 ... PD_16, saved whole.
void make_default(Runtime& rt) {
  table::Area& area = rt.db.current();
  const auto& names = pd_names();
  for (size_t i = 0; i < names.size(); ++i) {
    // Fields and PD_ names are paired by position, not by field name: field 0 goes to PD_NAME and
    // field 1 to PD_1. The column order of the table must therefore follow pd_names(). A field
    // that is not text gives an empty setting.
    const Value v = area.table().get(static_cast<int>(i));
    rt.vars.set(names[i], Value::chr(shell::alltrim(v.is_text() ? v.text() : std::string())));
  }
  save_default_printer(rt);
  show_default(rt);
}

void toggle_deleted(Runtime& rt) {
  table::Area& area = rt.db.current();
  shiplog::lock_record_retrying(rt, area);
  // The mark is tested with the lock already held, and the same key both sets and clears it.
  if (area.deleted())
    area.recall();
  else
    area.delete_record();
  area.unlock();
}

}  // namespace

int f_pdriver(Runtime& rt, int mode, int column) {
  ProcFrame frame(rt, "F_PDRIVER");
  rt.screen.set_cursor(false);
  // The mode does not say which key was pressed, so the key is taken before any other call can
  // wait for one.
  const int key = rt.keys.lastkey();
  table::Area& area = rt.db.current();
  switch (mode) {
    case dbedit_mode::kIdle:
      if (key == key::kDown || key == key::kUp || key == key::kPgDn || key == key::kPgUp || key == key::kCtrlPgUp ||
          key == key::kCtrlPgDn)
        shell::statline2(rt);
      return dbedit_result::kContinue;
    case dbedit_mode::kTop:
      // With record 1 of 12, "1/12" is padded to 15 places from column 58 and " <bof>" follows at
      // column 73.
      if (!area.eof())
        rt.screen.say(24, 58,
                      shell::pad(std::to_string(area.recno()) + "/" + std::to_string(area.lastrec()), 15) + " <bof>");
      shell::statline2(rt);
      return dbedit_result::kContinue;
    case dbedit_mode::kBottom:
      area.go_bottom();
      shell::statline2(rt);
      return dbedit_result::kContinue;
    case dbedit_mode::kEmpty: shell::statline2(rt); return dbedit_result::kContinue;
    case dbedit_mode::kException: break;
    default: return dbedit_result::kContinue;
  }
  if (key == key::kF2 || key == kEditKey) {
    edit_record(rt);
    shell::statline2(rt);
    return dbedit_result::kRepaint;
  }
  if (key == key::kCtrlN) {
    if (area.append_blank()) {
      area.unlock();
      // The queued key comes back as the next exception and opens the editor through the F2
      // branch. The lock from the append is released first, since FEMPEDIT5 takes its own when it
      // stores.
      rt.keys.keyboard(std::string(1, static_cast<char>(kEditKey)));
    } else {
      shell::refusal_tones(rt);
    }
    shell::statline2(rt);
    return dbedit_result::kRepaint;
  }
  if (key == key::kEsc) return dbedit_result::kQuit;
  if (key == key::kCtrlU && !area.eof()) {
    toggle_deleted(rt);
    shell::statline2(rt);
    rt.screen.set_cursor(false);
    return dbedit_result::kContinue;
  }
  if (key == key::kEnter) {
    // Only a driver that is there can be the default.
    if (area.eof()) return dbedit_result::kContinue;
    make_default(rt);
    return dbedit_result::kRepaint;
  }
  rt.screen.set_cursor(false);
  return dbedit_result::kContinue;
}

bool change_default_printer(Runtime& rt) {
  rt.db.select(kDriverArea);
  if (!shell::use_net(rt, driver_table_name(rt), false, 3)) {
    rt.tone.tone(2323, 3);
    // Area 1 is selected again on this path too, because the caller does not reselect it.
    rt.db.select(1);
    return false;
  }
  Screen& s = rt.screen;
  const std::string pdscrn1 = s.save();
  shell::use_colour(rt, "BLUE");
  // Clearing starts at row 8, below the six rows of large letters that PDRIVER draws from row 2.
  s.clear_rect(8, 2, 22, 77);
  s.box(1, 1, 22, 78, BoxLine::Double);
  s.say(8, 1, separator_line());
  s.say(10, 1, separator_line());
  s.clear_to_end_of_row(24, 0);
  shell::use_colour(rt, "INVERSE1");
  s.clear_to_end_of_row(23, 0);
  s.say(23, 0, " Esc (Exit)   Enter/Return (Make Default)   F2 (Edit)   Ctrl N (Add)");
  show_default(rt);
  s.set_cursor(true);

  std::vector<std::string> columns;
  table::Area& area = rt.db.current();
  // field_name counts from 1, unlike the table's get, which counts from 0.
  for (int i = 1; i <= area.fcount(); ++i) columns.push_back(area.field_name(i));
  DbeditStyle style;
  // Both separators are three characters wide, so the tee in the heading line stands right above
  // the column bar.
  style.heading_sep = "\xC4\xD2\xC4";
  style.column_sep = " \xBA ";
  // The procedures the browser calls close nothing, so the area stays open meanwhile.
  rt.dbedit(
      11, 2, 21, 77, columns, [&rt](int mode, int column) { return f_pdriver(rt, mode, column); }, style);

  shell::use_colour(rt, "WHITE");
  // The saved picture still shows the former default, which is why PDRIVER writes the name again
  // after this returns.
  s.restore(pdscrn1);
  // close_current acts on the selected area, so area 8 is selected again before closing.
  rt.db.select(kDriverArea);
  rt.db.close_current();
  rt.db.select(1);
  return true;
}

}  // namespace kova::printer
