/*
 * Asks for a table by name, opens it exclusively on request, shows its fields and checks a filter
 * condition. The typed text lives in the variables THEDB and FILTER: the prompt edits them, and
 * the check functions read them and write back the cleaned text. ask_table yields a name only when
 * a table of that name is found, but opens nothing; f_ck_fil does the opening, and fscroll1 and
 * filt need a table in the current area.
 */
#include "utilities/table_prompt.h"

#include "services/expr/expression.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_files.h"
#include "shell/helpers_screen.h"
#include "shell/use_net.h"
#include "utilities/file_picker.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

constexpr size_t kNameWidth = 50, kWideName = 70, kFilterWidth = 80;

void no_databases_box(Runtime& rt) {
  const std::string under = rt.screen.save(14, 15, 16, 54);
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(14, 15, 16, 54);
  rt.screen.box(14, 15, 16, 54);
  say_in(rt, "WBLINK", 15, 17, "No Databases in Current Directory...");
  // Blanks the whole field, so the user can type a name afresh.
  set_text(rt, "THEDB", std::string(kWideName, ' '));
  shell::ttone(rt, 2323, 1);
  rt.keys.inkey(3);
  rt.screen.restore(14, 15, 16, 54, under);
}

// A file of exactly that name: a pattern names none.
bool named_file(Runtime& rt, const std::string& name) { return !has_wildcard(name) && rt.files.file(name); }

}  // namespace

Value fdbf1(Runtime& rt) {
  ProcFrame frame(rt, "FDBF1");
  const std::string typed = text::upper(shell::alltrim(rt.vars.text_of("THEDB")));
  set_text(rt, "THEDB", typed);
  // As typed, or in the data directory, where the utility will look for it.
  const std::string in_data = rt.vars.text_of("D_DBLOC") + typed;
  // The name may be typed with or without its extension.
  if (!typed.empty() && (named_file(rt, typed) || named_file(rt, typed + ".DBF") || named_file(rt, in_data) ||
                         named_file(rt, in_data + ".DBF")))
    return Value::logic(true);
  // What gets past this point is either an empty field or a pattern that matches some file, and
  // both lead to the picker. On refusal the trimmed text is widened again, to leave room for
  // editing.
  if (!typed.empty() && !rt.files.file(typed)) {
    set_text(rt, "THEDB", fit(typed, kWideName));
    return Value::logic(false);
  }
  const std::string mask = typed.empty() ? rt.vars.text_of("D_DBLOC") + "*.DBF" : typed;
  if (typed.empty() && !rt.files.file(mask)) {
    no_databases_box(rt);
    return Value::chr("");
  }
  const std::string chosen = pick_file(rt, rt.files.adir(mask));
  if (chosen.empty()) {
    // Esc in the picker ends the prompt; the caller sees Esc as the last key.
    rt.gets.clear_gets();
    return Value::logic(true);
  }
  // Stored without the extension; ask_table puts the data location in front.
  set_text(rt, "THEDB", before_dot(chosen));
  return Value::logic(true);
}

bool read_text_field(Runtime& rt, const TextField& f) {
  GetOptions opts;
  opts.picture = f.picture;
  opts.valid_call = f.valid;
  // The M-> prefix selects the variable even if the open table has a field of the same name.
  rt.at_say_get(f.row, f.col, f.say, "M->" + f.var, opts);
  const ReadResult r = rt.read();
  rt.gets.clear_gets();
  // The last key is tested too, because Esc in the picker ends the read with an accepted value.
  return !r.escaped && rt.keys.lastkey() != key::kEsc;
}

void draw_file_box(Runtime& rt) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(15, 1, 18, 78);
  rt.screen.box(15, 1, 18, 78);
  rt.screen.say(18, 68, "KELDWIN");
}

bool read_file_name(Runtime& rt, const std::string& say, const std::string& picture) {
  rt.screen.set_cursor(true);
  shell::use_colour(rt, "YELLOW");
  rt.screen.say(17, 3, "Press Enter/Return on an empty field to get a current directory listing.");
  return read_text_field(rt, {16, 3, say, "THEDB", picture, {}});
}

std::optional<std::string> ask_table(Runtime& rt, const TablePrompt& p) {
  set_text(rt, "THEDB", std::string(kNameWidth, ' '));
  rt.vars.declare_private("DUMMY", Value::logic(true));
  rt.screen.set_cursor(true);
  // The 50-character field scrolls inside a window of p.width columns.
  const bool entered = read_text_field(
      rt, {p.row, p.col, p.prompt, "THEDB", "@S" + std::to_string(p.width), [&rt] { return fdbf1(rt); }});
  std::string name = rt.vars.text_of("D_DBLOC") + shell::alltrim(rt.vars.text_of("THEDB"));
  if (p.upper) name = text::upper(name);
  set_text(rt, "THEDB", name);
  if (!entered) return std::nullopt;
  // The name is looked up again with the data location in front, the form in which the callers get
  // it.
  if (!named_file(rt, name) && !named_file(rt, name + ".DBF")) return std::nullopt;
  if (!shell::isdbf(rt, name)) return std::nullopt;
  return name;
}

// On success the table and its indexes stay open and the caller must close them. On failure the
// user has already been told.
bool f_ck_fil(Runtime& rt, std::string_view parm) {
  ProcFrame frame(rt, "F_CK_FIL");
  const std::string name = before_dot(parm);
  if (!shell::use_net(rt, name, true, 3)) {
    refuse_on_row24(rt, "Someone using DATABASE: " + name + " EXCLUSIVELY!!!", true);
    return false;
  }
  open_indexes(rt, name);
  return true;
}

void fscroll1(Runtime& rt) {
  ProcFrame frame(rt, "FSCROLL1");
  shell::use_colour(rt, "GREEN");
  rt.screen.clear_rect(1, 1, 5, 78);
  rt.screen.box(1, 1, 5, 78, BoxLine::Double);
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, "[ FIELD NAMES & TYPE ]", 1);
  shell::use_colour(rt, "MAGENTA");
  table::Area& area = rt.db.current();
  const table::Table& t = area.table();
  // Runs from the last field back to the first.
  int field = t.field_count() - 1;
  int lines = 0;
  while (field >= 0) {
    rt.screen.scroll(2, 2, 4, 77, 1);
    std::string line;
    // Fields are added until the line has 60 characters. At worst 59 plus a ten-character name and
    // its 6 added characters make 75, which fits the 76 columns from 2 to 77.
    while (line.size() < 60 && field >= 0) {
      const auto& f = t.fields()[static_cast<size_t>(field--)];
      line += f.name + "{" + std::string(1, f.type) + "} " + '\xFE' + ' ';
    }
    // Each fourth line waits for a key, or four seconds, before it is written, so a long list does
    // not rush past.
    if (++lines == 4) {
      shell::ttone(rt, 232, 1);
      rt.keys.inkey(4);
      lines = 0;
    }
    rt.screen.say(4, 2, line);
  }
}

// The type is tested before the filter is set, so an expression that is not logical never reaches
// the area. An empty condition is accepted without the test.
bool filt(Runtime& rt) {
  ProcFrame frame(rt, "FILT");
  const std::string filter = shell::alltrim(rt.vars.text_of("FILTER"));
  set_text(rt, "FILTER", filter);
  if (filter.empty() || type_of(rt.expr(), filter) == "L") {
    rt.db.current().set_filter(filter);
    return true;
  }
  shell::ttone(rt, 121, 0.1);
  // Back to full width, since the trimmed text would leave no room to correct it.
  set_text(rt, "FILTER", fit(filter, kFilterWidth));
  return false;
}

}  // namespace kova::utilities
