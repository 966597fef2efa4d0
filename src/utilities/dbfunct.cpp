// DBFUNCT's key table: the status row, the full-screen form, new records, delete and
// recall, the seeks, and the in-place edit of a cell or a memo.
#include <string>

#include "help/fimport.h"
#include "log/f_append.h"
#include "log/femp_edit.h"
#include "log/file_udf.h"
#include "log/finder.h"
#include "log/get_pic1.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_keys.h"
#include "shell/helpers_screen.h"
#include "utilities/browseit.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

using key::kCtrlN, key::kCtrlU, key::kCtrlW, key::kF2, key::kF5, key::kF9;

// Unlocks the area however the write ends, so no station is kept waiting on us.
struct UnlockAfter {
  // A reference, so the guard unlocks the area it was made for even if another one is current by
  // then.
  table::Area& area;
  ~UnlockAfter() { area.unlock(); }
};

// Writes one field of the current record. The guard is made after the lock and before the write,
// so an exception from replace still releases the record.
void store_locked(Runtime& rt, const std::string& field, const Value& v) {
  table::Area& area = rt.db.current();
  shiplog::lock_record_retrying(rt, area);
  UnlockAfter unlock{area};
  area.replace(field, v);
}

// Runs the form over a cleared screen and puts the saved browser picture back. The status row is
// drawn after the restore, which would otherwise cover it with the old one.
void full_screen_edit(Runtime& rt, const std::string& title, const char* title_colour) {
  const std::string screen = rt.screen.save();
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(1, 0, 23, 79);
  rt.screen.box(1, 0, 23, 79);
  shell::use_colour(rt, "GREEN");
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, " Press   Esc  to Abort,  PgUp/PgDn  to Save and Exit");
  shell::use_colour(rt, "YELLOW");
  rt.screen.say(24, 9, "Esc");
  rt.screen.say(24, 25, "PgUp/PgDn");
  shell::use_colour(rt, title_colour);
  shell::center1(rt, title, 1);
  shell::use_colour(rt, "WHITE");
  shiplog::fempedit(rt);
  rt.screen.restore(screen);
  shell::statline2(rt);
}

// Takes off the Up and Down handlers that edit_in_place sets. Each of its three branches has to
// come through here, or the arrows would go on clearing gets after the edit.
void unbind_moves(Runtime& rt) {
  rt.keys.set_key(key::kUp, {});
  rt.keys.set_key(key::kDown, {});
}

// Edits a memo in a window over rows 11 to 21 and stores it on Ctrl W alone; with another exit key
// the field keeps its text. The save and restore calls must name the same rectangle.
void edit_memo(Runtime& rt, const std::string& field) {
  const std::string under = rt.screen.save(10, 0, 22, 79);
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(11, 0, 21, 79);
  rt.screen.box(11, 0, 21, 79);
  shell::use_colour(rt, "YELLOW");
  shell::center1(rt, "[ Esc (ABORT)    Ctrl W (SAVE)    F1 (HELP)    F2 (IMPORT) ]", 21);
  shell::center1(rt, "[ Edit Field: " + field + " ]", 11);
  rt.screen.say(rt.screen.row(), rt.screen.col(), " ");
  shell::xkey_norm(rt);
  // Up and Down must be free before the memo editor starts, since there they move between lines.
  unbind_moves(rt);
  shell::use_colour(rt, "WHITE");
  rt.screen.clear_to_end_of_row(24, 0);
  // F2 imports a file only while the memo editor runs; the binding is emptied right after it.
  rt.keys.set_key(kF2, help::fimport_key(rt));
  const Value old = rt.eval(field);
  MemoeditOptions opts;
  opts.user_function = [&rt](int mode, int line, int column) { return shiplog::file_udf(rt, mode, line, column); };
  opts.line_length = 254;
  opts.tab_size = 3;
  const MemoeditResult r = rt.memoedit(old.is_text() ? old.text() : std::string(), 12, 1, 20, 78, opts);
  rt.keys.set_key(kF2, {});
  rt.screen.clear_to_end_of_row(24, 0);
  if (r.exit_key == kCtrlW) {
    store_locked(rt, field, Value::memo(r.text));
    rt.keys.keyboard(std::string(1, static_cast<char>(key::kRight)));
  }
  rt.screen.restore(10, 0, 22, 79, under);
  shell::use_colour(rt, "WHITE");
  // Replaces the key that dbfunct stored on entry. Left at Enter, it would make push_move queue a
  // move to the right once the memo is closed.
  rt.vars.set("KEYSTROKE", Value::num(0));
}

void edit_cell(Runtime& rt, const std::string& field) {
  // The cell's position is taken from the cursor before anything else can move it, and the get is
  // laid over that spot.
  const int row = rt.screen.row(), col = rt.screen.col();
  const Value before = rt.eval(field);
  rt.vars.set("GET_DATA", before);
  GetOptions opts;
  opts.picture = shiplog::get_pic1(rt, field);
  rt.at_get(row, col, "M->GET_DATA", opts);
  rt.read();
  rt.gets.clear_gets();
  const int ended = rt.keys.lastkey();
  rt.vars.set("KEYSTROKE", Value::num(ended));
  rt.keys.set_key(key::kIns, {});
  shell::xkey_norm(rt);
  unbind_moves(rt);
  const Value* edited = rt.vars.find("GET_DATA");
  // Esc, or a value equal to the old one, writes nothing and so takes no lock on the record.
  if (ended != key::kEsc && shell::menu_key(rt) == 0 && edited && !kova::same_value(*edited, before)) {
    store_locked(rt, field, *edited);
    rt.keys.keyboard(std::string(1, static_cast<char>(key::kRight)));
  }
}

// The key that ended an in-place edit, as a move of the browser.
void push_move(Runtime& rt, int ended) {
  // Page keys move by one record, like the arrows. A function key has a negative code and goes
  // through the buffer as one byte: F2 is -1, is pushed as 255, and dbfunct makes it 255 - 256 =
  // -1 again.
  auto push = [&rt](int code) { rt.keys.keyboard(std::string(1, static_cast<char>(code))); };
  if (ended == key::kUp || ended == key::kPgUp)
    push(key::kUp);
  else if (ended == key::kDown || ended == key::kPgDn)
    push(key::kDown);
  else if (ended == key::kEnter || shell::isdata(ended))
    push(key::kRight);
  else if (shell::function_key_number(ended) != 0)
    push(ended);
}

// Edits the cell under the cursor as a memo or a plain field and tells the browser whether to
// repaint. The index key is evaluated before and after: if NAME is the key and changes from ADAMS
// to ZORN, the record has a new place in the order and the rows must be read again.
int edit_in_place(Runtime& rt, const std::string& e_field, int key_in) {
  table::Area& area = rt.db.current();
  const std::string ntx_expr = area.index_key(0);
  const Value ntx_eval = ntx_expr.empty() ? Value() : rt.eval(ntx_expr);
  // Handed back in front of the keys typed after it, which go into the field too.
  if (key_in != key::kEnter) rt.keys.put_back(std::string(1, static_cast<char>(key_in)));
  rt.screen.set_cursor(true);
  rt.vars.set("GET_DATA", rt.eval(e_field));
  auto clear = [&rt](const std::string&, int, const std::string&) { shell::clear_gets(rt); };
  // In a field, Up and Down clear the gets, which ends the read and lets the arrow serve as a
  // browser move.
  rt.keys.set_key(key::kUp, clear);
  rt.keys.set_key(key::kDown, clear);
  shell::xkey_clear(rt);
  // PARTS->COST gives COST, the bare name that the table's field list is searched for; a name
  // without an alias is used whole.
  const size_t arrow = e_field.find('>');
  const std::string t_field = arrow == std::string::npos ? e_field : e_field.substr(arrow + 1);
  const int index = area.table().field_index(t_field);
  const bool memo = index >= 0 && area.table().fields()[static_cast<size_t>(index)].type == 'M';
  if (memo) {
    edit_memo(rt, e_field);
  } else if (e_field.find("->") == std::string::npos) {
    edit_cell(rt, t_field);
  } else {
    // A field with an alias that is no memo is not edited; only the key bindings made above are
    // undone.
    shell::xkey_norm(rt);
    unbind_moves(rt);
  }
  rt.screen.set_cursor(false);
  int r = dbedit_result::kContinue;
  if (!ntx_expr.empty() && !kova::same_value(rt.eval(ntx_expr), ntx_eval)) r = dbedit_result::kRepaint;
  // The key that ended the edit becomes a move only when the rows stay as they are.
  if (r != dbedit_result::kRepaint) {
    const Value* ks = rt.vars.find("KEYSTROKE");
    push_move(rt, ks && ks->is_num() ? static_cast<int>(ks->number()) : 0);
  }
  return r;
}

bool is_vertical_move(int k) {
  return k == key::kDown || k == key::kUp || k == key::kPgDn || k == key::kPgUp || k == key::kCtrlPgUp ||
         k == key::kCtrlPgDn;
}

}  // namespace

// Only the exception mode, a key the browser does not handle itself, gets as far as the key tests;
// the other modes return from the switch. The result tells the browser to quit, go on or repaint.
int dbfunct(Runtime& rt, int column, int mode) {
  ProcFrame frame(rt, "DBFUNCT");
  int key_in = rt.keys.lastkey();
  // F2 to F8 pushed back through the keyboard buffer arrive as the bytes 255 to 249.
  if (key_in >= 249 && key_in <= 255) {
    key_in -= 256;
    rt.keys.set_lastkey(key_in);
  }
  rt.vars.set("KEYSTROKE", Value::num(key_in));
  // A column outside the list leaves e_field empty, and the edit test at the end then turns the
  // key down.
  const Value* names = rt.vars.find("ARRFIELDS");
  std::string e_field;
  if (names && names->is_array() && column >= 1 && static_cast<size_t>(column) <= names->elements().size())
    e_field = names->elements()[static_cast<size_t>(column - 1)].text();
  table::Area& area = rt.db.current();
  switch (mode) {
    case dbedit_mode::kIdle:
      if (is_vertical_move(key_in)) {
        shell::statline2(rt);
        rt.screen.set_cursor(false);
      }
      return dbedit_result::kContinue;
    case dbedit_mode::kBottom: area.go_bottom(); [[fallthrough]];
    case dbedit_mode::kTop:
    case dbedit_mode::kEmpty: shell::statline2(rt); return dbedit_result::kContinue;
    case dbedit_mode::kException: break;
    default: return dbedit_result::kContinue;
  }
  if (key_in == kF2) {
    // An empty table has no record: what the form took would go nowhere.
    if (area.eof()) return dbedit_result::kContinue;
    full_screen_edit(rt, "[ FULL SCREEN EDIT ]", "INVERSE");
    return dbedit_result::kRepaint;
  }
  // Function key codes are negative and fall as the key number rises, so F5 is the upper bound and
  // F9 the lower: this takes F5 to F9.
  if (key_in <= kF5 && key_in >= kF9) {
    shiplog::finder(rt, 3);
    shell::statline2(rt);
    return dbedit_result::kRepaint;
  }
  if (key_in == kCtrlN) {
    if (shiplog::f_append(rt)) full_screen_edit(rt, "[ ADD A NEW RECORD - FULL SCREEN EDIT ]", "INVERSE2");
    return dbedit_result::kRepaint;
  }
  if (key_in == key::kEsc) return dbedit_result::kQuit;
  // Ctrl U toggles the deletion mark, so a second press recalls the record. The inner block
  // releases the lock before the status row is drawn.
  if (key_in == kCtrlU && !area.eof()) {
    shiplog::lock_record_retrying(rt, area);
    {
      UnlockAfter unlock{area};
      if (area.deleted())
        area.recall();
      else
        area.delete_record();
    }
    shell::statline2(rt);
    return dbedit_result::kContinue;
  }
  // Enter or a typed character opens the cell, provided there is a current record and a known
  // field.
  if ((key_in == key::kEnter || shell::isdata(key_in)) && !area.eof() && area.lastrec() > 0 && !e_field.empty())
    return edit_in_place(rt, e_field, key_in);
  return dbedit_result::kContinue;
}

}  // namespace kova::utilities
