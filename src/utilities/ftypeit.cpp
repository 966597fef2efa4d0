// FTYPEIT: the name or the text-file picker, the SCREEN / PRINTER / ABORT bar, and the
// file typed to the screen piece by piece or sent to the printer.
#include <string>

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"
#include "utilities/file_picker.h"
#include "utilities/table_prompt.h"
#include "utilities/text_files.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

// The keyboard is looked at once after each piece, so a smaller piece reacts sooner but reads the
// file in more steps.
constexpr size_t kPiece = 20;
constexpr int kSlowest = 2000, kSlowStep = 100;

// The title column is left at the picker's default, which keeps the white title words lined up
// inside the brackets.
PickerLook type_look() {
  PickerLook look;
  look.title = "[ EDIT ASCII/TEXT FILE ]";
  look.title_colour = "INVERSE";
  look.title_words = "EDIT ASCII/TEXT FILE";
  look.hint_first = "Highlight a file";
  look.hint_box_top = 3;
  look.signed_box = true;
  return look;
}

// The pause between pieces, counting II: a tenth of a millisecond a count, so that
// each Enter adds 10 ms to every piece (at most 200 ms).
void pause_for(Runtime& rt, int ii) {
  if (ii > 0) rt.os.clock.sleep_ms(ii / 10);
}

// Esc stops the typing. Another key holds it for up to 30 seconds or until the next key, and Enter
// also slows all later pieces.
void type_to_screen(Runtime& rt, const std::string& name) {
  rt.screen.clear_rect(0, 0, 24, 79);
  rt.screen.set_pos(0, 0);
  rt.gets.clear_gets();
  const int h = rt.handles.fopen(name, 0);
  if (h < 0) {
    shell::ttone(rt, 2323, 3);
    return;
  }
  int ii = 0;
  for (;;) {
    const std::string piece = rt.handles.freadstr(h, kPiece);
    rt.out.qqout({Value::chr(piece)});
    // A short piece means the end of the file: 45 characters come as 20, 20 and 5, and 40
    // characters end with an empty third read.
    if (piece.size() < kPiece || rt.handles.ferror() != 0) break;
    const int k = rt.keys.inkey();
    if (k == key::kEsc) break;
    if (k == key::kEnter) {
      rt.keys.inkey(30);
      // After 20 presses of Enter ii stands at 2000 and grows no further.
      if (ii < kSlowest) ii += kSlowStep;
    } else if (k != 0) {
      rt.keys.inkey(30);
    }
    pause_for(rt, ii);
  }
  // All ways out of the loop meet here, so the handle is closed after Esc and after a read error
  // too.
  rt.handles.fclose(h);
  shell::use_colour(rt, "RBLINK");
  rt.out.qout({Value::chr("PRESS ANY KEY TO CONTINUE...")});
  shell::ttone(rt, 244, 1);
  shell::ttone(rt, 64, 1);
  rt.keys.inkey(99);
}

void type_to_printer(Runtime& rt, const std::string& name) {
  try {
    rt.out.type_file(name, true);
  } catch (const RuntimeError&) {
    shell::ttone(rt, 2323, 3);
  }
  // Runs after success and after failure, so later screen output is not sent on to the printer.
  rt.out.set_print(false);
}

}  // namespace

void ftypeit(Runtime& rt) {
  ProcFrame frame(rt, "FTYPEIT");
  const std::string tempcolor = rt.screen.setcolor();
  rt.vars.declare_private("THEDB", Value::chr(std::string(50, ' ')));
  draw_file_box(rt);
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, "[ TYPE TO SCREEN OR PRINTER ]", 15);
  // Drops keys typed ahead, which would otherwise answer the name prompt.
  rt.keys.keyboard("");
  const bool entered = read_file_name(rt, "Enter the ASCII/TEXT file to TYPE: ", "@S36");
  std::string name = shell::alltrim(rt.vars.text_of("THEDB"));
  if (!entered) return;
  // An empty answer opens the picker over all files. A typed name must be one existing file,
  // without wildcards.
  if (name.empty()) {
    name = pick_file(rt, rt.files.adir("*.*"), type_look());
    if (name.empty()) {
      rt.gets.clear_gets();
      return;
    }
  } else if (has_wildcard(name) || !rt.files.file(name)) {
    return;
  }
  rt.screen.set_cursor(false);
  rt.screen.clear_to_end_of_row(24, 0);
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(7, 1, 9, 78);
  rt.screen.box(7, 1, 9, 78);
  shell::use_colour(rt, "WHITE");
  rt.screen.say(8, 7, "TYPE TO: ");
  rt.at_prompt(8, 17, "SCREEN", " TYPE FILE/TEXT TO SCREEN ");
  rt.at_prompt(8, 25, "PRINTER", " TYPE (PRINT) TO PRINTER ");
  rt.at_prompt(8, 34, "ABORT", " ABORT/RETURN TO MISC MENU ");
  // The bar starts on the first prompt. Choices are numbered in the order of the at_prompt calls,
  // so moving one changes what 1 and 2 mean below; ABORT and Esc match neither and type nothing.
  rt.vars.declare_private("XX", Value::num(1));
  const int xx = rt.menu_to("XX");
  if (xx == 1)
    type_to_screen(rt, name);
  else if (xx == 2)
    type_to_printer(rt, name);
  rt.screen.setcolor(tempcolor);
}

}  // namespace kova::utilities
