// EDITOR: the name or the text-file picker, a new file made with one space, and the
// memo editor over the whole file, written back through a synced temporary.
#include <string>

#include "help/fimport.h"
#include "log/file_udf.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_files.h"
#include "shell/helpers_screen.h"
#include "utilities/file_picker.h"
#include "utilities/table_prompt.h"
#include "utilities/text_files.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

PickerLook editor_look() {
  PickerLook look;
  look.title = "[ EDIT THE FILE ]";
  look.title_colour = "INVERSE";
  look.title_col = 21;
  look.title_words.clear();
  look.hint_first = "Highlight a file";
  look.hint_box_top = 3;
  look.signed_box = true;
  return look;
}

// Whether the file may be written: a file opened for writing (a read-only one is
// refused here, where the replacing rename would pass it by).
bool writable(Runtime& rt, const std::string& name) {
  io::Handle h;
  if (!rt.os.fs.open(rt.host_path(name), io::kWrite, h).ok()) return false;
  rt.os.fs.close(h);
  return true;
}

void draw_editor(Runtime& rt, const std::string& name, uint64_t size) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(0, 0, 24, 79);
  rt.gets.clear_gets();
  rt.screen.box(1, 0, 23, 79);
  rt.screen.say(23, 68, "KELDWIN");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, "[ SIMPLE EDITOR - " + name + " ]", 1);
  rt.screen.set_cursor(true);
  shell::use_colour(rt, "GREEN");
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, "Esc (ABORT)    Ctrl W (SAVE)    F1 (HELP)    F2 (IMPORT)");
  rt.screen.say(0, 0, "Initial Size: " + std::to_string(size));
  shell::use_colour(rt, "WBLINK");
  rt.screen.say(24, 15, "Ctrl W");
  shell::use_colour(rt, "WHITE");
}

}  // namespace

void editor(Runtime& rt) {
  ProcFrame frame(rt, "EDITOR");
  rt.vars.declare_private("THEDB", Value::chr(std::string(50, ' ')));
  draw_file_box(rt);
  const bool entered = read_file_name(rt, "Enter the TEXT File to EDIT: ", "@S45");
  std::string name = shell::alltrim(rt.vars.text_of("THEDB"));
  if (!entered) {
    rt.screen.set_cursor(false);
    return;
  }
  if (name.empty()) {
    rt.screen.set_cursor(false);
    name = pick_file(rt, rt.files.adir("*.*"), editor_look());
    if (name.empty()) {
      rt.gets.clear_gets();
      return;
    }
  }
  if (has_wildcard(name)) return;
  set_text(rt, "THEDB", name);
  if (!rt.files.file(name) && !rt.files.memowrit(name, " ")) {
    refuse_on_row24(rt, "Can not CREATE the file: " + name + " !!!", true);
    return;
  }
  const uint64_t size = shell::filesz(rt, name);
  if (size > kEditorLimit) {
    refuse_on_row24(rt, "The file: " + name + " is over 32000 bytes, too large to EDIT !!!", true);
    return;
  }
  const std::string before = rt.files.memoread(name);
  draw_editor(rt, name, size);
  rt.keys.set_key(key::kF2, help::fimport_key(rt));
  MemoeditOptions opts;
  opts.user_function = [&rt](int mode, int line, int column) { return shiplog::file_udf(rt, mode, line, column); };
  opts.line_length = 254;
  opts.tab_size = 3;
  const MemoeditResult r = rt.memoedit(before, 2, 1, 22, 78, opts);
  rt.keys.set_key(key::kF2, {});
  // The unchanged text (Esc) is the file as it is: nothing to write.
  if (r.text != before) {
    if (!writable(rt, name) || !rt.files.memowrit(name, r.text))
      refuse_on_row24(rt, "Can not WRITE the file: " + name + " !!!  THE OLD FILE IS KEPT", true);
  }
  rt.screen.set_cursor(false);
}

}  // namespace kova::utilities
