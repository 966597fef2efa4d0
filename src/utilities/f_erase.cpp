// F_ERASE: the name or the picker over "*.*", and the erase, refused for a table, memo
// or index file that another station has open (erased, it would live on unseen there
// and take that station's new records with it).
#include <string>

#include "services/runtime/runtime.h"
#include "services/table/file_use.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "utilities/file_picker.h"
#include "utilities/packit.h"
#include "utilities/table_prompt.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

constexpr size_t kNameWidth = 50;

// The table file that must be free: the file itself when it is one, or the table of
// the same name for a memo or index file.
bool held_elsewhere(Runtime& rt, const std::string& name) {
  if (table::open_elsewhere(rt.os.fs, rt.host_path(name))) return true;
  const std::string plain = before_dot(name);
  const std::string ext = text::upper(name.substr(plain.size()));
  if (ext != ".DBT" && ext != ".NTX") return false;
  const std::string table = plain + ".DBF";
  return rt.files.file(table) && table::open_elsewhere(rt.os.fs, rt.host_path(table));
}

void erase_file(Runtime& rt, const std::string& name) {
  if (held_elsewhere(rt, name)) {
    refuse_on_row24(rt, "Someone in the file: " + name + " !!!  NOT ERASED");
    return;
  }
  if (!rt.files.erase(name).ok()) refuse_on_row24(rt, "Can not ERASE the file: " + name + " !!!");
}

PickerLook erase_look() {
  PickerLook look;
  look.title = "[ ERASE THE FILE ]";
  look.title_colour = "INVERSE";
  look.title_words.clear();
  look.hint_first = "Highlight a file";
  look.hint_box_top = 3;
  look.signed_box = true;
  return look;
}

}  // namespace

void f_erase(Runtime& rt) {
  ProcFrame frame(rt, "F_ERASE");
  rt.vars.declare_private("THEDB", Value::chr(std::string(kNameWidth, ' ')));
  draw_file_box(rt);
  const bool entered = read_file_name(rt, "Enter file to ERASE: ", "@S45");
  const std::string name = shell::alltrim(rt.vars.text_of("THEDB"));
  if (!entered) return;
  if (!name.empty()) {
    // A pattern names no one file; a directory is no file.
    if (has_wildcard(name) || !rt.files.file(name)) return;
    erase_file(rt, name);
    return;
  }
  const std::string chosen = pick_file(rt, rt.files.adir("*.*"), erase_look());
  if (chosen.empty()) {
    rt.gets.clear_gets();
    return;
  }
  erase_file(rt, chosen);
}

}  // namespace kova::utilities
