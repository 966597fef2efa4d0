// DBFUNCT6's key table over a structure table: skips to the next row, rows added,
// removed and inserted, the cell edit with its checks, and the leaving keys.
#include "utilities/struct_editor.h"

#include <string>
#include <vector>

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/table/table.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

// In the browser's column order: column 1 is element 0.
const char* const kColumns[] = {"FIELD_NAME", "FIELD_TYPE", "FIELD_LEN", "FIELD_DEC"};

// New keys replace those still waiting, so a later call in the same step would cancel an earlier
// one.
void queue(Runtime& rt, std::string_view keys) { rt.keys.keyboard(keys); }

// Left three times and Down: the highlight on the name of the next row.
void skip_to_next_row(Runtime& rt) { queue(rt, "\x13\x13\x13\x18"); }

Value cell(table::Area& a, const char* field) {
  table::Table& t = a.table();
  return t.get(t.field_index(field));
}

std::string cell_text(Runtime& rt, const char* field) {
  const Value v = cell(rt.db.current(), field);
  return v.is_text() ? std::string(text::trim(v.text())) : std::string();
}
double cell_number(Runtime& rt, const char* field) {
  const Value v = cell(rt.db.current(), field);
  return v.is_num() ? v.number() : 0;
}

// The eof test comes first, so no cell is read when there is no current row.
bool row_named(Runtime& rt) { return !rt.db.current().eof() && !cell_text(rt, "FIELD_NAME").empty(); }

void blank_row(table::Area& a) {
  a.replace({{"FIELD_NAME", Value::chr(std::string(17, ' '))},
             {"FIELD_TYPE", Value::chr(" ")},
             {"FIELD_LEN", Value::num(0)},
             {"FIELD_DEC", Value::num(0)}});
}

// Marks the row deleted and packs, as the structure table keeps no deleted rows.
void remove_row(table::Area& a) {
  a.delete_record();
  a.pack();
}

// Marks all the unnamed rows first and packs once, because a pack inside the loop would renumber
// the rows still to be visited. The table may end up with no rows.
void remove_unnamed_rows(Runtime& rt) {
  table::Area& a = rt.db.current();
  bool any = false;
  for (uint32_t r = 1; r <= a.lastrec(); ++r) {
    a.go_to(r);
    if (cell_text(rt, "FIELD_NAME").empty()) {
      a.delete_record();
      any = true;
    }
  }
  if (any) a.pack();
  a.go_top();
}

// Ctrl-N: a blank row at the current one, the rows from it on following in order.
void insert_row(Runtime& rt) {
  table::Area& a = rt.db.current();
  // A new row is allowed only once the current one has a name, a type and a length, so blank rows
  // cannot pile up.
  if (!row_named(rt) || cell_text(rt, "FIELD_TYPE").empty() || cell_number(rt, "FIELD_LEN") == 0) return;
  const uint32_t rc = a.recno(), rcend = a.lastrec();
  // On the last row the blank goes after it instead, and the queued Down moves the highlight
  // there.
  if (rc == rcend) {
    a.append_blank();
    a.go_to(rc);
    queue(rt, "\x18");
    return;
  }
  // Rows can only be added at the end, so the current row and those after it are copied there.
  // With A B C D and the highlight on B this gives A B C D B C D; deleting rows 3 and 4 and
  // packing leaves A B B C D, and blanking row 2 gives A, blank, B, C, D.
  for (uint32_t r = rc; r <= rcend; ++r) {
    a.go_to(r);
    // Read before append_blank, which makes the new row the current one.
    std::vector<std::pair<std::string, Value>> row;
    for (const char* f : kColumns) row.emplace_back(f, cell(a, f));
    a.append_blank();
    a.replace(row);
  }
  for (uint32_t r = rc + 1; r <= rcend; ++r) {
    a.go_to(r);
    a.delete_record();
  }
  a.pack();
  a.go_to(rc);
  blank_row(a);
}

// The value is edited in GET_DATA, where fnew finds it, and reaches the row only after the read. A
// queued key then carries the highlight on to the next cell that needs filling.
void edit_cell(Runtime& rt, int column) {
  table::Area& a = rt.db.current();
  const char* field = kColumns[column - 1];
  const Value before = cell(a, field);
  rt.vars.declare_private("GET_DATA", before);
  GetOptions opts;
  opts.picture = "@!";
  opts.valid_call = [&rt, column] { return Value::logic(fnew(rt, column)); };
  rt.at_get(rt.screen.row(), rt.screen.col(), "M->GET_DATA", opts);
  rt.read();
  rt.gets.clear_gets();
  const Value* typed = rt.vars.find("GET_DATA");
  // Esc leaves the cell as it was.
  if (rt.keys.lastkey() != key::kEsc && typed) a.replace(field, *typed);
  // Read after the replace, so a type typed just now decides the next move.
  const std::string type = cell_text(rt, "FIELD_TYPE");
  // FNEW's queue after the decimals stands; only one queue of a step takes effect.
  if (column == 1 || column == 2 || (column == 3 && type == "N"))
    queue(rt, "\x04");
  else if (column == 3 && type == "C")
    skip_to_next_row(rt);
}

bool is_fixed_length(const std::string& type) { return type == "L" || type == "D" || type == "M"; }

}  // namespace

bool fnew(Runtime& rt, int column) {
  ProcFrame frame(rt, "FNEW");
  // Esc must pass whatever was typed, or the edit could not be left; edit_cell then drops the
  // value.
  if (rt.keys.lastkey() == key::kEsc) return true;
  const Value* typed = rt.vars.find("GET_DATA");
  if (!typed) return true;
  table::Area& a = rt.db.current();
  if (column == 2) {
    const std::string type = typed->is_text() ? std::string(text::trim(typed->text())) : std::string();
    if (type.size() != 1 || std::string("CDLMN").find(type) == std::string::npos) {
      shell::ttone(rt, 343, 0.1);
      return false;
    }
    // These types have one possible length, so it is written to the row at once, while the type
    // itself is stored later by edit_cell. C and N keep their length for the user to fill in.
    if (type == "L")
      a.replace("FIELD_LEN", Value::num(1));
    else if (type == "M")
      a.replace("FIELD_LEN", Value::num(10));
    else if (type == "D")
      a.replace("FIELD_LEN", Value::num(8));
    if (type != "N") a.replace("FIELD_DEC", Value::num(0));  // only a number has decimals
    return true;
  }
  const double n = typed->is_num() ? typed->number() : 0;
  if (column == 3 && n < 1) {
    shell::ttone(rt, 232, 0.1);
    return false;
  }
  // A length of 8 takes up to 6 decimals: 7 is refused, as one digit and the point need two
  // places.
  if (column == 4) {
    // No decimals (0) suit every row; others only a numeric one with room for them.
    if (n != 0 && (cell_text(rt, "FIELD_TYPE") != "N" || n >= cell_number(rt, "FIELD_LEN") - 1)) {
      shell::ttone(rt, 232, 0.1);
      return false;
    }
    queue(rt, "\x13\x13\x13\x13\x18");
  }
  return true;
}

// The tests run in order and the first match returns. Moves and the leaving keys are handled in
// whatever mode they arrive; Ctrl-N and Enter only as exceptions, after the mode test further
// down.
int dbfunct6(Runtime& rt, int column, int mode) {
  ProcFrame frame(rt, "DBFUNCT6");
  rt.vars.declare_private("TEMPFIELD", Value::chr(kColumns[std::clamp(column, 1, 4) - 1]));
  rt.screen.set_cursor(true);
  table::Area& a = rt.db.current();
  const int last = rt.keys.lastkey();
  const std::string type = a.eof() ? std::string() : cell_text(rt, "FIELD_TYPE");
  // Only numbers have decimals, so the highlight does not stop there for other types.
  if (last == key::kRight && column == 4 && type != "N") {
    skip_to_next_row(rt);
    return dbedit_result::kContinue;
  }
  // fnew has already filled in the length. After an L typed in column 2, the queued Right arrives
  // in column 3 and this sends the highlight to the next row.
  if (last == key::kRight && column == 3 && is_fixed_length(type)) {
    skip_to_next_row(rt);
    return dbedit_result::kContinue;
  }
  if (last == key::kDown && (mode == dbedit_mode::kBottom || a.recno() == a.lastrec())) {
    a.go_bottom();
    // An unnamed last row is still to be filled, so no second one is added below it.
    if (!row_named(rt)) return dbedit_result::kContinue;
    a.append_blank();
    return dbedit_result::kRepaint;
  }
  if (last == key::kUp && mode != dbedit_mode::kException) {
    // The row just left (the one below, unless Up stopped at the top) or this one.
    const uint32_t here = a.recno();
    // Moving Up from row 5 makes row 4 current, so the row just left is 5.
    const uint32_t left_row = mode == dbedit_mode::kTop ? here : here + 1;
    for (uint32_t r : {left_row, here}) {
      if (r > a.lastrec()) continue;
      a.go_to(r);
      if (!cell_text(rt, "FIELD_NAME").empty()) continue;
      remove_row(a);
      // An empty table would leave the browser no row to stand on.
      if (a.lastrec() == 0) a.append_blank();
      // If the row removed was the current one and the last, its number no longer exists, so the
      // new last row is taken.
      a.go_to(std::min(here, a.lastrec()));
      return dbedit_result::kRepaint;
    }
    // The loop moved the area while looking at the two rows.
    a.go_to(here);
  }
  if (last == key::kCtrlU) {
    const uint32_t remembered = a.recno();
    if (!a.eof()) remove_row(a);
    if (a.lastrec() == 0) a.append_blank();
    // After the pack the following row has taken the removed row's number: with row 3 of 5
    // removed, the old row 4 is now 3. Past the end, the last row is used.
    if (remembered <= a.lastrec())
      a.go_to(remembered);
    else
      a.go_bottom();
    queue(rt, "\x13\x13\x13\x13\x18");
    return dbedit_result::kRepaint;
  }
  if (last == key::kEsc || last == key::kCtrlW) {
    remove_unnamed_rows(rt);
    return dbedit_result::kQuit;
  }
  if (mode != dbedit_mode::kException) return dbedit_result::kContinue;
  if (last == key::kCtrlN) {
    insert_row(rt);
    return dbedit_result::kRepaint;
  }
  if (last == key::kEnter) {
    if (!a.eof()) edit_cell(rt, std::clamp(column, 1, 4));
    return dbedit_result::kContinue;
  }
  return dbedit_result::kRepaint;
}

int edit_structure(Runtime& rt, bool double_rules) {
  shell::use_colour(rt, "WHITE");
  DbeditStyle style;
  if (double_rules) {
    style.heading_sep = "\xCD\xCB\xCD";
    style.column_sep = " \xBA ";
    style.footing_sep = "\xCD\xCA\xCD";
  } else {
    style.heading_sep = "\xC4\xD2\xC4";
    style.column_sep = " \xBA ";
    style.footing_sep = "\xC4\xD0\xC4";
  }
  // ARRFIELDS holds the same names as the vector passed to the browser.
  auto names = std::make_shared<Array>();
  std::vector<std::string> columns;
  for (const char* c : kColumns) {
    names->push_back(Value::chr(c));
    columns.emplace_back(c);
  }
  rt.vars.declare_private("ARRFIELDS", Value::array(names));
  // The browser passes the mode first and dbfunct6 takes the column first, so the lambda swaps
  // them.
  rt.dbedit(
      5, 16, 18, 64, columns, [&rt](int mode, int column) { return dbfunct6(rt, column, mode); }, style);
  // Lets the caller tell Esc from Ctrl-W.
  return rt.keys.lastkey();
}

}  // namespace kova::utilities
