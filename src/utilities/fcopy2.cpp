// FCOPY2: the copy screen, its questions and the engine's COPY TO.
#include "utilities/fcopy2.h"

#include <filesystem>
#include <string>

#include "services/runtime/runtime.h"
#include "services/table/copy.h"
#include "services/table/file_use.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"
#include "shell/use_net.h"
#include "utilities/copy_kinds.h"
#include "utilities/table_prompt.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

constexpr size_t kNameWidth = 50, kFilterWidth = 80;

void draw_copy_screen(Runtime& rt, const char* title, const char* hint_colour) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear();
  rt.gets.clear_gets();
  rt.screen.box(1, 0, 23, 79);
  rt.screen.say(23, 68, "KELDWIN");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, title, 1);
  say_in(rt, hint_colour, 4, 5, "Enter Nothing For Listing Of Current Directory...");
}

// Compares the files themselves and not their names, so two spellings of one path count as equal.
// On an error, such as a missing file, the answer is false.
bool same_file(Runtime& rt, const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(rt.host_path(a), rt.host_path(b), ec);
}

// The question before an existing file is replaced: true for "Y".
bool erase_existing(Runtime& rt) {
  // Covers exactly the outermost of the three nested boxes, so the restore brings back all that
  // they hide.
  const std::string under = rt.screen.save(14, 9, 20, 56);
  shell::use_colour(rt, "BLUE");
  rt.screen.box(16, 11, 18, 54);
  rt.screen.box(15, 10, 19, 55);
  rt.screen.box(14, 9, 20, 56);
  shell::use_colour(rt, "WHITE");
  shell::ttone(rt, 2323, 2);
  rt.screen.say(17, 17, " FILE ALREADY EXISTS!   ERASE? (Y/N) ");
  rt.at_prompt(17, 49, "Y");
  rt.at_prompt(17, 51, "N");
  rt.vars.declare_private("RESP", Value::num(1));
  // Y is prompt 1; N gives 2 and Esc 0, and both mean no. The picture is put back only for Y, as
  // the caller leaves the copy screen otherwise.
  if (rt.menu_to("RESP") != 1) return false;
  rt.screen.restore(14, 9, 20, 56, under);
  return true;
}

// A target that would replace the source or a table under its users is refused.
bool target_refused(Runtime& rt, const std::string& source, const std::string& target) {
  // A target that does not exist yet can replace nothing, so there is nothing to refuse.
  if (!rt.files.file(target)) return false;
  // The source's own memo and index files are part of it too.
  const std::string plain = before_dot(source);
  // With PARTS.DBF as the source, a target of PARTS.NTX is refused as well as PARTS.DBF.
  bool itself = false;
  for (const char* ext : {".DBF", ".DBT", ".NTX"}) itself = itself || same_file(rt, plain + ext, target);
  if (itself) {
    refuse_on_row24(rt, "Can not COPY a DATABASE onto itself: " + target + " !!!");
    return true;
  }
  if (table::open_elsewhere(rt.os.fs, rt.host_path(target))) {
    refuse_on_row24(rt, "Someone in the file: " + target + " !!!");
    return true;
  }
  return false;
}

// Opens the new table in order to count its records, so it suits only a target that is itself a
// table. The caller closes it.
void show_copied(Runtime& rt, const std::string& target) {
  if (!shell::use_net(rt, target, false, 3)) {
    someone_in_file(rt, target);
    return;
  }
  rt.db.current().go_bottom();
  shell::use_colour(rt, "GREEN");
  rt.screen.clear_rect(19, 1, 21, 78);
  say_in(rt, "WHITE", 20, 22, "Number of records copied: ");
  say_in(rt, "CYAN", rt.screen.row(), rt.screen.col(), std::to_string(rt.db.current().lastrec()));
  say_in(rt, "RBLINK", 21, 24, "Press any key to continue...");
  rt.keys.inkey(99);
}

}  // namespace

// Collects source, kind, target and condition, then copies. The target is checked before the
// condition is asked for, and the engine is called only after the last question, so leaving at a
// prompt writes no file.
void fcopy2(Runtime& rt) {
  ProcFrame frame(rt, "FCOPY2");
  rt.vars.declare_private("THEDB");
  draw_copy_screen(rt, "[ COPY (.DBF) TO ]", "YELLOW");
  shell::use_colour(rt, "WHITE");
  const auto source = ask_table(rt, {3, 5, "Enter Database Name To COPY FROM: ", 17, true});
  if (!source) return;
  rt.vars.declare_private("THEDB1", Value::chr(*source));
  say_in(rt, "YELLOW", 22, 5, "Copy Records From ");
  say_in(rt, "WHITE", 22, rt.screen.col(), shell::alltrim(source->substr(0, 33)));
  // Marks where " To " and the target will go on row 22, after the questions have moved the
  // cursor.
  const int col = rt.screen.col() + 1;

  const CopyKind kind = ask_kind(rt, true);
  if (kind == CopyKind::None) return;
  set_text(rt, "THEDB", std::string(kNameWidth, ' '));
  shell::use_colour(rt, "WHITE");
  if (!read_text_field(rt, {10, 5, "Enter " + kind_word(kind) + " Name To Copy Data TO: ", "THEDB", "@S24", {}}))
    return;
  const std::string target = text::upper(shell::alltrim(rt.vars.text_of("THEDB")));
  if (target.empty()) return;
  if (has_wildcard(target)) {
    shell::refusal_tones(rt);
    return;
  }
  // One full name is used for the refusal, the existence check and the copy, so that the file
  // checked is the file written.
  const std::string target_file = with_default_extension(target, kind);
  // Comes before the erase question, so the user is not asked to confirm a copy that is refused
  // anyway.
  if (target_refused(rt, *source, target_file)) return;
  // The text kinds write NAME.TXT when no extension is typed: that file is asked about too.
  const bool exists = rt.files.file(target) || rt.files.file(target + ".DBF") || rt.files.file(target_file);
  if (exists && !erase_existing(rt)) return;

  table::CopyOptions opts;
  opts.form = data_form(kind);
  // A structure copy takes no records, so a condition would have nothing to choose from.
  if (kind != CopyKind::Structure) {
    say_in(rt, "YELLOW", 13, 5, "Sample condition:   COST > 100 ");
    shell::use_colour(rt, "WHITE");
    // The source is open while the condition is typed, because the condition refers to its fields,
    // as COST in the sample does.
    if (!open_for_reading(rt, *source)) return;
    fscroll1(rt);
    rt.vars.declare_private("FILTER", Value::chr(std::string(kFilterWidth, ' ')));
    shell::use_colour(rt, "WHITE");
    if (!read_text_field(rt, {12, 5, "Enter Condition: ", "FILTER", "@S32", [&rt] { return Value::logic(filt(rt)); }}))
      return;
    // A field left blank trims to an empty condition.
    opts.for_cond = shell::alltrim(rt.vars.text_of("FILTER"));
    say_in(rt, "YELLOW", 15, 5, "CONDITION: " + opts.for_cond.substr(0, 50));
  }
  say_in(rt, "YELLOW", 22, col, " To ");
  say_in(rt, "WHITE", 22, rt.screen.col(), target.substr(0, 33));
  say_in(rt, "RBLINK", 17, 20, "Hold those camels while I do this COPY TO");
  busy_frame(rt, 4);
  rt.os.terminal.present();
  // A structure copy has skipped the open above, so the source is opened here for every kind.
  if (!open_for_reading(rt, *source)) return;
  const std::string host_target = rt.host_path(target_file);
  if (kind == CopyKind::Structure)
    table::copy_structure(rt.db, host_target);
  else
    table::copy_to(rt.db, host_target, opts);
  // The source is closed before show_copied opens the target; the second close is for that target.
  // The count is shown for a standard copy only: a text file is no table, and a structure has no
  // records.
  rt.db.close_current();
  if (kind == CopyKind::Standard) show_copied(rt, target_file);
  rt.db.close_current();
}

}  // namespace kova::utilities
