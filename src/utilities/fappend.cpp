// FAPPEND: the append screen and the engine's APPEND FROM into a shared table.
#include <string>

#include "services/runtime/runtime.h"
#include "services/table/copy_append.h"
#include "services/value/error.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_files.h"
#include "shell/helpers_screen.h"
#include "utilities/copy_kinds.h"
#include "utilities/fcopy2.h"
#include "utilities/table_prompt.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

constexpr size_t kNameWidth = 50;

// Reports the count and closes the table, so the caller must work out the count beforehand. Each
// piece of the sentence starts where the cursor stopped after the last one, in its own colour.
void show_appended(Runtime& rt, uint32_t added, const std::string& table, const std::string& failure) {
  rt.screen.clear_rect(12, 15, 22, 65);
  rt.screen.clear_to_end_of_row(24, 0);
  // Cut to 79 characters to stay within the 80 columns of the row.
  if (!failure.empty()) say_in(rt, "WHITE", 24, 0, failure.substr(0, 79));
  say_in(rt, "WHITE", 15, 5, "There Were ");
  say_in(rt, "RBLINK", 15, rt.screen.col(), std::to_string(added));
  say_in(rt, "WHITE", 15, rt.screen.col(), " Records Appended Into " + table.substr(0, 30));
  shell::use_colour(rt, "RBLINK");
  rt.db.close_current();
  rt.screen.say(19, 5, "Press Any Key To Continue...");
  shell::ttone(rt, 123, 1);
  shell::ttone(rt, 1233, 1);
  rt.keys.inkey(99);
}

}  // namespace

// Asks for the receiving table, the kind of source and its name, then appends and reports. An
// empty answer or Esc at a question returns before any table is changed.
void fappend(Runtime& rt) {
  ProcFrame frame(rt, "FAPPEND");
  rt.vars.declare_private("THEDB");
  shell::use_colour(rt, "BLUE");
  rt.screen.clear();
  rt.gets.clear_gets();
  rt.screen.box(1, 0, 23, 79);
  rt.screen.say(23, 68, "KELDWIN");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, "[ APPEND FROM ]", 1);
  say_in(rt, "WHITE", 4, 5, "Enter Nothing For Listing Of Current Directory...");
  const auto into = ask_table(rt, {3, 5, "Enter Database Name To Append Data Into: ", 19, true});
  if (!into) return;
  const std::string table = before_dot(*into);
  // The table name is kept in THEDB1, because THEDB is blanked further down to take the source
  // name.
  rt.vars.declare_private("THEDB1", Value::chr(table));
  say_in(rt, "YELLOW", 6, 5, "Append Data Into ");
  say_in(rt, "CYAN", 6, rt.screen.col(), table);
  // Remembers the column after the table name; the menu and the next prompt move the cursor before
  // "From" is written there.
  const int col = rt.screen.col() + 1;

  shell::use_colour(rt, "WHITE");
  const CopyKind kind = ask_kind(rt, false);
  if (kind == CopyKind::None) return;
  set_text(rt, "THEDB", std::string(kNameWidth, ' '));
  shell::use_colour(rt, "WHITE");
  // A name with a wildcard fails at once, without okfile being asked.
  if (!read_text_field(rt, {10, 5, "Enter " + kind_word(kind) + " Name To Append Data FROM: ", "THEDB", "@S24", [&rt] {
                              return Value::logic(!has_wildcard(rt.vars.text_of("THEDB")) && shell::okfile(rt));
                            }}))
    return;
  const std::string source = text::upper(shell::alltrim(rt.vars.text_of("THEDB")));
  if (source.empty()) return;
  say_in(rt, "YELLOW", 6, col, "From ");
  say_in(rt, "CYAN", 6, rt.screen.col(), source);
  say_in(rt, "WBLINK", 17, 20, "Hold those horses while I do this APPEND!");
  busy_frame(rt, 5);
  // Sends the waiting message to the terminal before the append starts and keeps the program busy.
  rt.os.terminal.present();

  if (!open_for_reading(rt, table)) return;
  table::Area& area = rt.db.current();
  // The number added is the difference in record counts: 120 before and 150 after shows 30.
  const uint32_t before = area.lastrec();
  table::AppendOptions opts;
  opts.form = data_form(kind);
  std::string failure;
  try {
    // An engine error ends up as text for the report, so the table is still closed and the screen
    // still waits for a key.
    table::append_from(rt.db, rt.host_path(source), opts);
  } catch (const RuntimeError& e) {
    // Nothing of the source was added; say why beside the count of 0.
    failure = "Nothing appended: " + e.description() + (e.subject().empty() ? "" : " (" + e.subject() + ")");
  }
  show_appended(rt, area.lastrec() - before, table, failure);
}

}  // namespace kova::utilities
