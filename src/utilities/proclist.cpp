// PROCLIST and FACHOICE: a table and a condition, the fields chosen one by one (or all)
// in a growing box, and the list written to the screen, the printer or a text file.
#include "utilities/proclist.h"

#include <functional>
#include <string>
#include <vector>

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/value/picture.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_files.h"
#include "shell/helpers_screen.h"
#include "shell/use_net.h"
#include "utilities/table_prompt.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

// Serves both as the first menu entry and as the mark by which choose and write_list recognise a
// request for every field.
const std::string kAll = "\xFE\xFE ALL \xFE\xFE";
// The heading stands on row 1 and records start on row 2, so 22 of them end on row 23 and leave
// row 24 for the pause message.
constexpr int kScreenLines = 22;

// Hands out the variable's own array, which choose relies on: what it adds to ARRTEMP2 is what
// write_list reads later. Without such a variable the result is a new empty array, and changes to
// it are lost.
ArrayPtr array_var(Runtime& rt, const char* name) {
  const Value* v = rt.vars.find(name);
  return v && v->is_array() ? v->array_ptr() : std::make_shared<Array>();
}

int num_var(Runtime& rt, const char* name) {
  const Value* v = rt.vars.find(name);
  return v && v->is_num() ? static_cast<int>(v->number()) : 0;
}

// One column of the list: its heading name and its value in the current record.
struct Column {
  std::string name;
  // Reads the record that is current when it is called, so one set of columns serves the whole
  // list as the area moves on.
  std::function<Value()> value;
};

// The columns hold a reference to the current area, so they may be used only while its table stays
// open.
std::vector<Column> columns_of(Runtime& rt, const std::vector<std::string>& names) {
  std::vector<Column> out;
  table::Area& a = rt.db.current();
  for (const std::string& n : names) {
    // This menu entry is not a field of the table, so it gets its value from the area instead of a
    // field index.
    if (n == "RECNO()") {
      out.push_back({n, [&a] { return Value::num(a.recno()); }});
      continue;
    }
    const int f = a.table().field_index(n);
    out.push_back({n, [&a, f] { return a.table().get(f); }});
  }
  return out;
}

// The width of a column from the value in the first record.
size_t width_of(const Value& v) {
  if (v.is_text()) return v.text().size();
  if (v.is_logic()) return 3;
  if (v.is_date()) return 8;
  if (v.is_num()) return picture::display(v).size();
  return 0;
}

enum class Sink { Screen, Paper, File };

void pause_screen(Runtime& rt) {
  shell::center1(rt, "......PRESS ANY KEY TO CONTINUE......", 24);
  rt.keys.inkey(60);
}

// Reads the picks from the chooser's variables and writes one line per record that passes the
// filter. The paper and file sinks share the printer path; ask_and_write has already pointed the
// printer at the file.
void write_list(Runtime& rt, Sink sink) {
  rt.db.select(1);
  table::Area& a = rt.db.current();
  // Must come before the heading is built, since the column widths are taken from the current
  // record.
  a.go_top();
  const ArrayPtr chosen = array_var(rt, "ARRTEMP2");
  std::vector<std::string> names;
  // The ALL entry can only be the first pick, because choose blocks it after any pick, so looking
  // at the first element is enough. The copy starts at 1 to leave out the ALL entry itself;
  // RECNO() and the fields remain.
  if (!chosen->empty() && (*chosen)[0].text() == kAll) {
    const ArrayPtr all = array_var(rt, "ARRTEMP1");
    for (size_t i = 1; i < all->size(); ++i) names.push_back((*all)[i].text());
  } else {
    for (int i = 0; i < num_var(rt, "NUM") && i < static_cast<int>(chosen->size()); ++i)
      names.push_back((*chosen)[static_cast<size_t>(i)].text());
  }
  const std::vector<Column> columns = columns_of(rt, names);
  std::string heading;
  for (const Column& c : columns) heading += fit(c.name, width_of(c.value())) + "  ";
  // Drops the two spaces after the last column. With no columns the heading is empty, and
  // subtracting 2 from its unsigned size would wrap around.
  if (heading.size() >= 2) heading.resize(heading.size() - 2);
  if (sink == Sink::Screen) {
    shell::use_colour(rt, "YELLOW");
    // A newline comes before the text here, while qqout below writes at the cursor; the empty qout
    // after it moves to the next line.
    rt.out.qout({Value::chr(heading)});
    shell::use_colour(rt, "WHITE");
    rt.out.qout({});
  } else {
    rt.out.printer_write(heading + "\r\n\r\n");
  }
  int xx = 0;
  std::string line;
  for (; !a.eof(); a.skip(1)) {
    line.clear();
    for (const Column& c : columns) line += picture::display(c.value()) + "  ";
    if (sink != Sink::Screen) {
      rt.out.printer_write(line + "\r\n");
      continue;
    }
    rt.out.qqout({Value::chr(line)});
    rt.out.qout({});
    // After the pause the screen is cleared and the next records start on row 0, without the
    // heading.
    if (++xx == kScreenLines) {
      pause_screen(rt);
      xx = 0;
      rt.screen.clear_rect(0, 0, 24, 79);
      rt.screen.set_pos(0, 0);
    }
  }
  if (sink == Sink::Screen) pause_screen(rt);
}

// The list file's name as it will be written: ".TXT" added when it has no extension.
std::string list_file_name(Runtime& rt) {
  std::string name = shell::alltrim(rt.vars.text_of("THEDB"));
  if (name.find('.') == std::string::npos) name += ".TXT";
  return name;
}

// A table, memo or index file is no list file: the list would replace it (the table
// being listed among them). Refused with a message; any other file is written over.
bool list_file_ok(Runtime& rt) {
  // A blank name is refused, so the prompt can be left only with a name or by Esc.
  if (shell::alltrim(rt.vars.text_of("THEDB")).empty()) return false;
  const std::string name = list_file_name(rt);
  if (!rt.files.file(name)) return true;
  // The part from the dot on: "CUST.NTX" has 4 characters before the dot, which leaves ".NTX".
  const std::string ext = text::upper(name.substr(before_dot(name).size()));
  if (ext != ".DBT" && ext != ".NTX" && !shell::isdbf(rt, name)) return true;
  refuse_on_row24(rt, "Can not LIST into the DATABASE file: " + name + " !!!", true);
  return false;
}

// The SCREEN / PAPER / FILE question and the list; false after Esc.
bool ask_and_write(Runtime& rt) {
  shell::use_colour(rt, "WHITE");
  shell::use_colour(rt, "GREEN");
  rt.screen.clear_rect(9, 8, 12, 75);
  rt.screen.box(9, 8, 12, 75);
  rt.screen.say(12, 64, "KELDWIN");
  shell::use_colour(rt, "WHITE");
  rt.screen.say(10, 10, "Do you want to print the list to the SCREEN or PAPER or FILE ?");
  rt.screen.set_cursor(true);
  // The prompts lie exactly over their words in the question: SCREEN begins 37 characters into the
  // text, which starts in column 10, hence 47.
  rt.at_prompt(10, 47, "SCREEN");
  rt.at_prompt(10, 57, "PAPER");
  rt.at_prompt(10, 66, "FILE");
  rt.vars.declare_private("X", Value::num(1));
  const int x = rt.menu_to("X");
  if (x == 0) return false;
  Sink sink = Sink::Screen;
  if (x == 1) {
    rt.out.set_console(true);
    shell::use_colour(rt, "WHITE");
    rt.screen.clear_rect(0, 0, 24, 79);
    rt.screen.set_pos(0, 0);
    rt.gets.clear_gets();
  } else if (x == 2) {
    sink = Sink::Paper;
    rt.out.set_device_print(true);
    rt.out.set_console(false);
  } else {
    sink = Sink::File;
    shell::use_colour(rt, "WHITE");
    // The table's name in THEDB is no longer needed, as the table is already open, so the variable
    // is reused for the file name.
    set_text(rt, "THEDB", std::string(70, ' '));
    const bool named = read_text_field(
        rt, {11, 10, "Enter File Name: ", "THEDB", "@S30", [&rt] { return Value::logic(list_file_ok(rt)); }});
    // Returns before the printer or the console is changed, so there is nothing to put back.
    if (!named) return false;
    const std::string name = list_file_name(rt);
    rt.screen.say(11, 10, "Enter File Name: " + fit(name, 40));
    rt.out.set_printer(name);
    rt.out.set_console(false);
  }
  // Puts the console and the printer settings back on every way out, also when write_list throws.
  struct Restore {
    Runtime& rt;
    bool file;
    ~Restore() {
      rt.out.set_console(true);
      rt.out.set_device_print(false);
      if (file) rt.out.set_printer("");
    }
  } restore{rt, sink == Sink::File};
  write_list(rt, sink);
  return true;
}

// Takes a pick that fachoice has found to be free. ARRTEMP1 and ARRTEMP3 run in parallel, so the
// 1-based element gives the same index in both. The pick is added to ARRTEMP2, then its own flag
// and that of ALL are cleared, so no field is taken twice and ALL cannot follow a single field.
void choose(Runtime& rt, int element) {
  const ArrayPtr items = array_var(rt, "ARRTEMP1");
  const ArrayPtr free_flags = array_var(rt, "ARRTEMP3");
  const ArrayPtr chosen = array_var(rt, "ARRTEMP2");
  const int num = num_var(rt, "NUM") + 1;
  rt.vars.set("NUM", Value::num(num));
  const std::string entry = (*items)[static_cast<size_t>(element - 1)].text();
  chosen->push_back(Value::chr(entry));
  (*free_flags)[static_cast<size_t>(element - 1)] = Value::logic(false);
  (*free_flags)[0] = Value::logic(false);
  // After ALL there is nothing left to pick: the queued Esc makes fachoice go straight to the
  // output question.
  if (entry == kAll) rt.keys.keyboard(std::string(1, static_cast<char>(key::kEsc)));
  // The box grows by one row with each pick: the second is written on row 5 inside a box ending on
  // row 6, the eighteenth on row 21 inside one ending on row 22. From the nineteenth on the box
  // keeps its size and the rows scroll up to free row 21.
  if (num == 1) {
    shell::use_colour(rt, "RED");
    rt.screen.clear_rect(3, 29, 5, 50);
    rt.screen.box(3, 29, 5, 50);
  } else if (num <= 18) {
    shell::use_colour(rt, "RED");
    rt.screen.box(3, 29, 4 + num, 50);
  }
  shell::use_colour(rt, "WHITE");
  if (num <= 18) {
    rt.screen.say(3 + num, 30, fit(entry, 20));
  } else {
    rt.screen.scroll(4, 30, 21, 49, 1);
    rt.screen.say(21, 30, fit(entry, 20));
  }
  shell::use_colour(rt, "CYAN");
}

}  // namespace

int fachoice(Runtime& rt, int mode, int element, int /*row*/) {
  ProcFrame frame(rt, "FACHOICE");
  // Lower modes only report movement; keys such as Esc and Enter are handled from kException up.
  if (mode < achoice_mode::kException) return achoice_reply::kContinue;
  const int last = rt.keys.lastkey();
  if (last == key::kEsc) {
    // With nothing picked, Esc just leaves. Otherwise the chooser closes whether the list was
    // written or given up.
    if (num_var(rt, "NUM") > 0) ask_and_write(rt);
    return achoice_reply::kAbort;
  }
  if (last == key::kEnter) {
    const ArrayPtr free_flags = array_var(rt, "ARRTEMP3");
    const size_t i = static_cast<size_t>(element - 1);
    // An element of 0 turns into a very large index and fails the size test.
    if (i < free_flags->size() && (*free_flags)[i].is_logic() && (*free_flags)[i].truth()) {
      choose(rt, element);
    } else {
      // The entry is already taken, so it only sounds the tones.
      shell::ttone(rt, 212, 0.1);
      shell::ttone(rt, 722, 0.1);
      shell::ttone(rt, 1212, 0.1);
    }
    return achoice_reply::kGoToKey;
  }
  return achoice_reply::kContinue;
}

void proclist(Runtime& rt) {
  ProcFrame frame(rt, "PROCLIST");
  rt.vars.declare_private("THEDB");
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(16, 10, 19, 74);
  rt.screen.box(16, 10, 19, 74);
  rt.screen.say(19, 64, "KELDWIN");
  shell::use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  const auto name = ask_table(rt, {17, 12, "Enter Database Name: ", 30, false});
  if (!name) return;
  if (!open_for_reading(rt, *name)) return;
  // Declared only once the table is open, so the earlier returns close nothing. From here on each
  // return, and an exception too, drops the filter and closes the table in area 1.
  struct CloseTable {
    Runtime& rt;
    ~CloseTable() {
      rt.db.select(1);
      if (rt.db.used(1)) {
        rt.db.current().set_filter("");
        rt.db.close_current();
      }
    }
  } close_table{rt};
  fscroll1(rt);
  shell::use_colour(rt, "WHITE");
  rt.screen.clear_rect(12, 24, 15, 78);
  rt.screen.box(12, 24, 15, 78);
  rt.screen.set_cursor(true);
  rt.vars.declare_private("FILTER", Value::chr(std::string(80, ' ')));
  rt.vars.declare_private("DUMMY", Value::logic(true));
  shell::use_colour(rt, "GREEN");
  rt.screen.say(14, 25, " EG:  ID = \"SAM0909\" .AND. RETAIL > 10000");
  shell::use_colour(rt, "CYAN");
  // filt has already set the condition on the area when this succeeds; Esc leaves through
  // close_table.
  if (!read_text_field(rt, {13, 25, " Enter Filter: ", "FILTER", "@S22", [&rt] { return Value::logic(filt(rt)); }}))
    return;
  table::Area& a = rt.db.current();
  auto items = std::make_shared<Array>();
  items->push_back(Value::chr(kAll));
  items->push_back(Value::chr("RECNO()"));
  for (int i = 1; i <= a.fcount(); ++i) items->push_back(Value::chr(a.field_name(i)));
  // One flag per menu entry, in the same order, all free at first. The array is shared by ARRTEMP3
  // and the chooser's selectable argument.
  auto free_flags = std::make_shared<Array>(items->size(), Value::logic(true));
  rt.vars.declare_private("ARRTEMP1", Value::array(items));
  rt.vars.declare_private("ARRTEMP3", Value::array(free_flags));
  rt.vars.declare_private("ARRTEMP2", Value::array(std::make_shared<Array>()));
  // At most 15 entries show at once. A table of 6 fields gives 8 entries: they take rows 5 to 12,
  // the lower connector is on row 13, the Esc hint on row 14 and the box ends on row 15.
  const int temp3 = std::min<int>(static_cast<int>(items->size()), 15);
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(1, 3, 7 + temp3, 21);
  rt.screen.box(1, 3, 7 + temp3, 21);
  const std::string connector = '\xC3' + std::string(17, '\xC4') + '\xB4';
  rt.screen.say(4, 3, connector);
  rt.screen.say(5 + temp3, 3, connector);
  shell::use_colour(rt, "WHITE");
  rt.screen.say(2, 4, " PICK THE FIELDS ");
  rt.screen.say(3, 4, " YOU WANT LISTED ");
  shell::use_colour(rt, "YELLOW");
  rt.screen.say(6 + temp3, 4, "PRESS Esc TO EXIT");
  // Counts the picks; fachoice and choose find it by name, so it must be 0 before the chooser
  // starts.
  rt.vars.declare_private("NUM", Value::num(0));
  shell::use_colour(rt, "CYAN");
  AchoiceArgs args;
  args.top = 5;
  args.left = 4;
  args.bottom = 4 + temp3;
  args.right = 20;
  args.items = items;
  args.selectable = Value::array(free_flags);
  args.function = [&rt](int mode, int element, int row) { return fachoice(rt, mode, element, row); };
  rt.achoice(args);
  shell::use_colour(rt, "WHITE");
}

}  // namespace kova::utilities
