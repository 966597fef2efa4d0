// The help call: its frame, the optional key screen, the help record, the box for a
// prompt without help, the help text editor and the save, and the way back.
#include "help/kovahelp.h"

#include "help/help_table.h"
#include "help/key_screens.h"
#include "help/showdoc.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"

namespace kova::help {
namespace {

constexpr double kKeyScreenSeconds = 90;
constexpr double kNoHelpSeconds = 10;

std::string module_name(Runtime& rt) {
  const Value* v = rt.vars.find("D_MODULE");
  return v && v->is_text() ? v->text() : std::string();
}

void draw_frame(Runtime& rt) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.clear_rect(1, 0, 23, 79);
  rt.screen.box(1, 0, 23, 79);
}

void draw_editor_frame(Runtime& rt, const std::string& callprg, const std::string& hvar) {
  rt.screen.set_cursor(false);
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(1, 0, 23, 79);
  rt.screen.box(1, 0, 23, 79);
  rt.screen.say(21, 0, "\xC3" + std::string(78, '\xC4') + "\xB4");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, "[ KOVA HELP    Called by Program: " + callprg + "   Variable: " + hvar + " ]", 1);
  shell::use_colour(rt, "INVERSE2");
  rt.screen.say(22, 1, std::string(78, ' '));
  rt.screen.say(22, 5, "Esc  (Exit)   Ctrl W (Save Changes)   F1 (Read Manual)");
}

// The box for a prompt that has no help text yet; F1 there opens the manual at once.
void no_help_box(Runtime& rt) {
  shell::use_colour(rt, "INVERSE1");
  rt.screen.clear_rect(10, 12, 18, 69);
  rt.screen.box(10, 12, 18, 69, BoxLine::Double);
  rt.screen.say(11, 17, "No Online Help Messages Exist for this prompt...");
  rt.screen.say(13, 17, "You can type in any help message you wish, or");
  rt.screen.say(14, 17, "press  F1  to view the document for " + module_name(rt) + ".");
  shell::use_colour(rt, "BINVERSE");
  rt.screen.say(17, 17, "          Press any key to continue...");
  if (rt.keys.inkey(kNoHelpSeconds) == key::kF1) rt.keys.put_back(std::string(1, static_cast<char>(key::kF1)));
}

// With the help table open on the prompt's record: the editor's frame, the box when
// there is no text yet, the editor, and the save.
void edit_help_text(Runtime& rt, const std::string& callprg, const std::string& hvar) {
  const std::string text = help_text(rt);
  draw_editor_frame(rt, callprg, hvar);
  if (text.empty()) no_help_box(rt);

  shell::use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  rt.keys.set_key(key::kF1, showdoc_key(rt));
  rt.vars.set("CC_HELP", Value::logic(false));
  MemoeditOptions opts;
  opts.user_function = [&rt](int mode, int line, int column) { return help_udf(rt, mode, line, column); };
  const MemoeditResult edited = rt.memoedit(text, 2, 1, 20, 78, opts);
  rt.keys.set_key(key::kF1, {});
  if (edited.exit_key != key::kEsc) save_help_text(rt, edited.text);
}

}  // namespace

void kovahelp(Runtime& rt, const std::string& callprg, int line, const std::string& hvar) {
  ProcFrame frame(rt, "KOVAHELP");
  rt.keys.set_key(key::kF1, {});  // no help inside help
  const int cursor_row = rt.screen.row(), cursor_col = rt.screen.col();
  const bool cursor_on = rt.screen.cursor_on();
  const std::string helpsc = rt.screen.save(1, 0, 24, 79);
  const std::string helpco = rt.screen.setcolor();
  // The chapter list of the manual lasts as long as this help call.
  rt.vars.declare_private("CC_HELP", Value::logic(false));
  rt.vars.declare_private("ARRHELP");

  draw_frame(rt);
  shell::use_colour(rt, "INVERSE");
  shell::center1(
      rt, "[ KOVA " + shell::alltrim(module_name(rt)) + " HELP     Program:" + callprg + "   Variable: " + hvar + " ]",
      1);
  shell::use_colour(rt, "CYAN");
  if (const KeyScreen keys = key_screen_for(callprg); keys != KeyScreen::None) {
    show_key_screen(rt, keys);
    rt.keys.inkey(kKeyScreenSeconds);
  }

  const int xhelp = rt.db.selected();
  if (help_table_exists(rt) && open_help_table(rt)) {
    if (find_or_add_help(rt, module_name(rt), callprg, hvar)) edit_help_text(rt, callprg, hvar);
    rt.db.select(kHelpArea);
    rt.db.close_current();
  }

  rt.db.select(xhelp);
  rt.screen.restore(1, 0, 24, 79, helpsc);
  rt.keys.set_key(key::kF1, kovahelp_key(rt));
  rt.screen.setcolor(helpco);
  rt.screen.set_cursor(cursor_on);
  rt.screen.set_pos(cursor_row, cursor_col);
}

Keyboard::KeyProc kovahelp_key(Runtime& rt) {
  return [&rt](const std::string& proc, int line, const std::string& var) { kovahelp(rt, proc, line, var); };
}

Value help_udf(Runtime& rt, int, int line, int column) {
  shell::use_colour(rt, "INVERSE2");
  rt.screen.say(22, 68, shell::pad(std::to_string(line) + "/" + std::to_string(column), 10));
  shell::use_colour(rt, "WHITE");
  return Value::chr("");
}

}  // namespace kova::help
