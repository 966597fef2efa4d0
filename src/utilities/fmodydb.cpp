// FMAKEDB and FMODYDB: the name prompts, the structure editor on a work table of this
// call's own, and the engine's create or rebuild once the user saves with Ctrl-W.
#include "utilities/fmodydb.h"

#include <string>

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/table/ntx.h"
#include "services/table/restructure.h"
#include "services/table/structure.h"
#include "services/table/table.h"
#include "services/value/error.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_files.h"
#include "shell/helpers_screen.h"
#include "shell/use_net.h"
#include "utilities/struct_editor.h"
#include "utilities/table_prompt.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

// A structure table of this call's own in the current directory, open exclusively in
// the current area; removed, with nothing else, when the call ends.
class WorkTable {
 public:
  explicit WorkTable(Runtime& rt) : rt_(rt) {
    path_ = table::claim_work_name(rt.db.io(), rt.host_path("~.DBF"), ".DBF");
  }
  // The table is closed before its file is removed, and the area selected at that moment is
  // selected again, so a caller's later cleanup is not disturbed. An area_ of 0 means nothing was
  // opened; after close() the area is no longer in use and only the removal is left.
  ~WorkTable() {
    if (area_ != 0 && rt_.db.used(area_)) {
      const int was = rt_.db.selected();
      rt_.db.select(area_);
      rt_.db.close_current();
      rt_.db.select(was);
    }
    rt_.db.io().remove(path_);
  }
  WorkTable(const WorkTable&) = delete;
  WorkTable& operator=(const WorkTable&) = delete;

  const std::string& path() const { return path_; }
  // To be called right after the open, while the structure table's area is still the selected one;
  // the other methods work on the number kept here.
  void opened_here() { area_ = rt_.db.selected(); }
  bool reopen() {
    rt_.db.select(area_);
    const bool ok = rt_.db.use(path_, table::UseOptions{{}, "", true});
    return ok;
  }
  void close() {
    rt_.db.select(area_);
    rt_.db.close_current();
  }

 private:
  Runtime& rt_;
  std::string path_;
  int area_ = 0;
};

void refuse(Runtime& rt, const std::string& text) { refuse_on_row24(rt, text, true); }

void draw_editor_box(Runtime& rt, const std::string& title, int sign_col, const char* save_text) {
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(4, 15, 20, 65);
  rt.screen.box(4, 15, 20, 65);
  rt.screen.say(20, sign_col, "KELDWIN");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, title, 4);
  shell::use_colour(rt, "GREEN");
  shell::center1(rt, "Press Enter to edit any field...", 19);
  shell::use_colour(rt, "YELLOW");
  shell::center1(rt, save_text, 20);
  shell::use_colour(rt, "WHITE");
}

// The editor until Esc, or Ctrl-W over a structure the engine accepts; true for the
// latter, with the structure table closed and its fields in `fields`.
bool edit_until_saved(Runtime& rt, WorkTable& work, bool double_rules, const std::string& target,
                      std::vector<FieldSpec>& fields) {
  for (;;) {
    rt.screen.set_cursor(true);
    // Any key but Ctrl-W gives up. The structure table stays open then, and the WorkTable
    // destructor closes it.
    if (edit_structure(rt, double_rules) != key::kCtrlW) return false;
    std::string fault;
    table::Area& a = rt.db.current();
    // The record count is tested first so that an empty structure gets its own message; other
    // faults arrive as the text of the exception thrown while the fields are read.
    if (a.lastrec() == 0)
      fault = "A DATABASE NEEDS AT LEAST ONE FIELD";
    else {
      try {
        fields = table::read_structure_table(a.table(), target);
      } catch (const RuntimeError& e) {
        fault = e.what();
      }
    }
    if (fault.empty()) {
      work.close();
      return true;
    }
    shell::use_colour(rt, "WHITE");
    refuse(rt, fault);
    // The editor needs a row to stand on, so an emptied structure gets one blank record before the
    // next round starts at the top.
    if (a.lastrec() == 0) a.append_blank();
    a.go_top();
  }
}

}  // namespace

// The checked name is written back to NM with its extension, and fmakedb reads it from there, so
// the name tested is the name created. An empty name is refused with NM left alone; a wildcard or
// an existing file also blanks it for a new entry.
bool funique(Runtime& rt) {
  ProcFrame frame(rt, "FUNIQUE");
  std::string nm = shell::alltrim(rt.vars.text_of("NM"));
  if (nm.empty()) {
    shell::ttone(rt, 1212, 1);
    return false;
  }
  // Only .DBF counts as an extension here: STOCK becomes STOCK.DBF, and STOCK.OLD becomes
  // STOCK.OLD.DBF.
  if (text::upper(nm).find(".DBF") == std::string::npos) nm += ".DBF";
  set_text(rt, "NM", nm);
  if (has_wildcard(nm) || rt.files.file(nm)) {
    shell::ttone(rt, 1212, 1);
    set_text(rt, "NM", std::string(32, ' '));
    return false;
  }
  return true;
}

// Nothing is written under the new name until the editor returns with an accepted structure. Until
// then the fields live in the work table, so Esc leaves no half-made database behind.
void fmakedb(Runtime& rt) {
  ProcFrame frame(rt, "FMAKEDB");
  rt.vars.declare_private("NM", Value::chr(std::string(50, ' ')));
  rt.vars.declare_private("DUMMY", Value::logic(true));
  shell::use_colour(rt, "BLUE");
  rt.screen.set_cursor(true);
  rt.screen.clear_rect(11, 1, 16, 78);
  rt.screen.box(11, 1, 16, 78);
  rt.screen.say(16, 68, "KELDWIN");
  shell::use_colour(rt, "YELLOW");
  const bool named = read_text_field(
      rt, {13, 7, "ENTER THE NAME OF THE DATABASE: ", "NM", "@!S30 ", [&rt] { return Value::logic(funique(rt)); }});
  if (!named) {
    rt.screen.set_cursor(false);
    return;
  }
  const std::string nm = shell::alltrim(rt.vars.text_of("NM"));
  // The current area is emptied because the structure table is opened in it.
  rt.db.close_current();
  WorkTable work(rt);
  if (!table::create_structure_table(rt.db, work.path(), true)) return;
  work.opened_here();
  // One blank record gives the editor a first field to fill in.
  rt.db.current().append_blank();
  draw_editor_box(rt, "[ CREATE A NEW DATABASE: " + nm + " ]", 55, "[ PRESS  Ctrl W  TO SAVE AND EXIT ]");
  std::vector<FieldSpec> fields;
  if (edit_until_saved(rt, work, false, nm, fields)) {
    // A failed create becomes a message on the screen and does not end the program.
    try {
      table::Table::create(rt.db.io(), rt.db.clock(), rt.host_path(nm), fields);
    } catch (const RuntimeError& e) {
      refuse(rt, e.what());
    }
  }
  rt.screen.set_cursor(false);
}

namespace {

// The index of the table's own name built again on the new layout from the key it
// had; when the key no longer fits, the old index stays aside under its work name.
void rebuild_own_index(Runtime& rt, const std::string& table_path, const std::string& index_path,
                       const std::string& aside) {
  std::string key;
  bool unique = false;
  // The key text and the unique flag come from the old index itself, opened read-only. If it can't
  // be read the key stays empty, no build is tried and the old file is kept.
  try {
    table::NtxOptions o;
    o.shared = false;
    o.read_only = true;
    auto old_index = table::NtxFile::open(rt.db.io(), aside, o);
    key = old_index->key_text();
    unique = old_index->unique();
  } catch (const RuntimeError&) {
    key.clear();
  }
  // Becomes true only after index_on has returned, since the old index is deleted on the strength
  // of it. A build that throws has its partial file removed first.
  bool built = false;
  if (!key.empty()) {
    try {
      if (rt.db.use(table_path, table::UseOptions{{}, "", true})) {
        rt.db.current().index_on(key, index_path, unique);
        built = true;
      }
    } catch (const RuntimeError&) {
      rt.db.io().remove(index_path);
    }
    rt.db.close_current();
  }
  if (built) {
    rt.db.io().remove(aside);
    return;
  }
  // Without a slash, npos + 1 wraps to 0 and the whole name is shown.
  const size_t slash = aside.find_last_of('/');
  refuse(rt, "INDEX KEY NO LONGER FITS: OLD INDEX KEPT AS " + aside.substr(slash + 1));
}

// Silent when every value fitted; otherwise the user learns how many were shortened and how many
// were lost altogether.
void report_fit(Runtime& rt, const table::RestructureOutcome& out) {
  if (out.cut == 0 && out.emptied == 0) return;
  refuse(rt, std::to_string(out.cut) + " VALUES CUT, " + std::to_string(out.emptied) +
                 " LEFT EMPTY: THEY DID NOT FIT THE NEW FIELDS");
}

}  // namespace

// The user edits a copy of the structure, and the table itself is changed only by restructure
// after Ctrl-W. Area 1 holds the table while the work table uses another area, so the selected
// area matters at each step.
void fmodydb(Runtime& rt) {
  ProcFrame frame(rt, "FMODYDB");
  rt.vars.declare_private("THEDB");
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(16, 10, 18, 74);
  rt.screen.box(16, 10, 18, 74);
  rt.screen.say(23, 64, "KELDWIN");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, "[ MODIFY DATABASE STRUCTURE ]", 16);
  shell::use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  auto name = ask_table(rt, {17, 12, "Enter Database Name: ", 30, true});
  if (!name) return;
  std::string thedb = *name;
  // The search for a dot starts at the last path separator, so a dot in a directory name does not
  // count: in DATA.OLD\STOCK it starts at position 8, finds none, and .DBF is added.
  if (thedb.find('.', thedb.find_last_of("\\/:") == std::string::npos ? 0 : thedb.find_last_of("\\/:")) ==
      std::string::npos)
    thedb += ".DBF";
  set_text(rt, "THEDB", thedb);
  if (!rt.files.file(thedb) || !shell::isdbf(rt, thedb)) return;
  rt.db.select(1);
  if (!shell::use_net(rt, thedb, true, 3)) {
    refuse_on_row24(rt, "Someone in the file: " + thedb + " !!!");
    return;
  }
  // The table stays held exclusively in area 1 from here to the end.
  struct CloseArea1 {
    Runtime& rt;
    ~CloseArea1() {
      rt.db.select(1);
      rt.db.close_current();
    }
  } close_held{rt};
  // Taken while the table is open, because the path is needed again after area 1 has been closed.
  const std::string table_path = rt.db.current().table().path();
  // Declared after close_held and so destroyed before it: the work table is closed and removed
  // first, then area 1 is closed.
  WorkTable work(rt);
  table::copy_structure_extended(rt.db, work.path());
  // Area 0 asks for a free area, so opening the work table does not close the table held in area
  // 1.
  rt.db.select(0);
  if (!rt.db.use(work.path(), table::UseOptions{{}, "", true})) return;
  work.opened_here();
  rt.db.current().go_top();
  draw_editor_box(rt, "[ MODIFY STRUCTURE: " + shell::alltrim(thedb) + " ]", 68, "[PRESS  Ctrl W  TO SAVE AND EXIT]");
  std::vector<FieldSpec> fields;
  if (!edit_until_saved(rt, work, true, table_path, fields)) return;
  // Only the index with the table's own base name is handled: STOCK.DBF goes with STOCK.NTX.
  const std::string own_index = rt.host_path(before_dot(thedb) + ".NTX");
  std::string aside;
  table::RestructureOutcome out;
  // The editor ran in the work table's area; current() must mean the table again before the
  // rebuild.
  rt.db.select(1);
  try {
    out = table::restructure(rt.db.io(), rt.db.clock(), rt.db.current().table(), fields, own_index, aside);
  } catch (const RuntimeError& e) {
    rt.db.close_current();
    refuse(rt, std::string("NOT MODIFIED: ") + e.what());
    return;
  }
  // rebuild_own_index opens the table exclusively by its path, so this hold has to end first.
  rt.db.close_current();
  if (!aside.empty()) rebuild_own_index(rt, table_path, own_index, aside);
  report_fit(rt, out);
}

}  // namespace kova::utilities
