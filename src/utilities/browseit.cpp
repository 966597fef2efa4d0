/*
 * Opens a table picked by the user and runs the record browser over its fields inside a framed
 * screen. The typed name, cut at the dot, goes into THEDB, and the field names go into ARRFIELDS,
 * where dbfunct looks up the column the browser hands it. Both variables and the open area must be
 * in place before the browser starts.
 */
#include "utilities/browseit.h"

#include <memory>
#include <string>
#include <vector>

#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"
#include "shell/use_net.h"
#include "utilities/table_prompt.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

void draw_browse_screen(Runtime& rt, const std::string& table, bool indexed) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(1, 0, 23, 79);
  rt.screen.box(1, 0, 23, 79);
  rt.screen.say(23, 68, "KELDWIN");
  // Tees of code page 437 replace the side borders on row 21, the bottom row of the browser.
  rt.screen.say(21, 0, "\xC3");
  rt.screen.say(21, 79, "\xB4");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, "[ BROWSE " + table + " ]", 1);
  shell::use_colour(rt, "GREEN");
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(22, 1,
                std::string(" Esc(EXIT)   Ctrl N(ADD)   Ctrl U(DELETE)   F2(EDIT)") + (indexed ? "   F5(FIND)" : ""));
  // The key names are written again in yellow over the green line, so the columns must follow its
  // text: it starts at column 1 with a blank, which puts Esc at 2.
  shell::use_colour(rt, "YELLOW");
  rt.screen.say(22, 2, "Esc");
  rt.screen.say(22, 14, "Ctrl N");
  rt.screen.say(22, 28, "Ctrl U");
  rt.screen.say(22, 45, "F2");
  if (indexed) rt.screen.say(22, 56, "F5");
}

}  // namespace

void browseit(Runtime& rt) {
  ProcFrame frame(rt, "BROWSEIT");
  rt.vars.declare_private("THEDB");
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(16, 10, 19, 74);
  rt.screen.box(16, 10, 19, 74);
  rt.screen.say(16, 65, "KELDWIN");
  shell::use_colour(rt, "WHITE");
  const auto name = ask_table(rt, {17, 12, "Enter Database Name: ", 30, true});
  if (!name) return;
  if (!shell::use_net(rt, *name, false, 3)) {
    someone_in_file(rt, *name);
    return;
  }
  const std::string table = before_dot(*name);
  set_text(rt, "THEDB", table);
  table::Area& area = rt.db.current();
  const bool indexed = has_own_index(rt, table);
  open_indexes(rt, table);
  std::vector<std::string> fields;
  auto arrfields = std::make_shared<Array>();
  for (int i = 1; i <= area.fcount(); ++i) {
    fields.push_back(area.field_name(i));
    arrfields->push_back(Value::chr(fields.back()));
  }
  rt.vars.declare_private("ARRFIELDS", Value::array(arrfields));
  draw_browse_screen(rt, table, indexed);
  shell::use_colour(rt, "WHITE");
  DbeditStyle style;
  style.heading_sep = "\xC4\xD2\xC4";
  style.column_sep = " \xBA ";
  style.footing_sep = "\xC4\xD0\xC4";
  // The browser passes mode first and dbfunct takes column first; both are ints, so a mix-up would
  // compile.
  rt.dbedit(
      2, 1, 21, 78, fields, [&rt](int mode, int column) { return dbfunct(rt, column, mode); }, style);
}

}  // namespace kova::utilities
