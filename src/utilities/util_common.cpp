/*
 * Writes the status texts and frames that the table utilities share, takes file names apart, and
 * opens a table together with its indexes. Opening has a fixed order: work area 1 is selected, the
 * table is opened shared, and only then does its name without extension lead to the index files,
 * which go to the current area as one list. A table that cannot be opened ends in the row 24
 * refusal with its tone and key wait.
 */
#include "utilities/util_common.h"

#include <vector>

#include "data/layouts.h"
#include "services/runtime/runtime.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/use_net.h"

namespace kova::utilities {

void set_text(Runtime& rt, std::string_view name, std::string value) {
  rt.vars.set(name, Value::chr(std::move(value)));
}

std::string fit(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

void say_in(Runtime& rt, std::string_view colour, int row, int col, std::string_view text) {
  shell::use_colour(rt, colour);
  rt.screen.say(row, col, text);
}

void say_row24(Runtime& rt, std::string_view text) {
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, text);
}

void busy_frame(Runtime& rt, int boxes) {
  shell::use_colour(rt, "BLUE");
  // Each pass moves all four sides out by one: 4 boxes run from 16,19 - 18,61 to 13,16 - 21,64.
  for (int i = 0; i < boxes; ++i) rt.screen.box(16 - i, 19 - i, 18 + i, 61 + i);
}

void refuse_on_row24(Runtime& rt, std::string_view text, bool clear_after) {
  say_row24(rt, text);
  shell::ttone(rt, 2323, 3);
  rt.keys.inkey(6);
  if (clear_after) rt.screen.clear_to_end_of_row(24, 0);
}

void someone_in_file(Runtime& rt, std::string_view name) {
  refuse_on_row24(rt, "Someone in the file: " + std::string(name) + ".DBF !!!");
}

bool has_wildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string before_dot(std::string_view name) {
  // A dot in the directory part ("..\DATA\") is not the extension's.
  const size_t base = name.find_last_of("\\/:");
  // Without a dot in the file part the whole name is kept. "..\DATA\INV.DBF" is searched from
  // position 8, meets the dot at 11 and gives "..\DATA\INV".
  const size_t dot = name.find('.', base == std::string_view::npos ? 0 : base + 1);
  return std::string(name.substr(0, dot));
}

namespace {

// The layout of a table of the program's own by its file name ("CUSTOMER.DBF").
const data::TableLayout* layout_of(std::string_view file) {
  for (const data::TableLayout* t : data::created_tables())
    if (t->file == file) return t;
  if (data::kovahelp().file == file) return &data::kovahelp();
  return nullptr;
}

}  // namespace

bool has_own_index(Runtime& rt, const std::string& table) { return rt.files.file(table + ".NTX"); }

void open_indexes(Runtime& rt, const std::string& table) {
  std::vector<std::string> paths;
  // The table's own index goes in first, which makes it the controlling one.
  if (has_own_index(rt, table)) paths.push_back(rt.host_path(table + ".NTX"));
  const size_t base = table.find_last_of("\\/:");
  const std::string dir = base == std::string::npos ? std::string() : table.substr(0, base + 1);
  const std::string file = text::upper(table.substr(dir.size())) + ".DBF";
  if (const data::TableLayout* layout = layout_of(file)) {
    for (const data::IndexSpec& ix : layout->indexes) {
      const std::string name = dir + std::string(ix.file);
      // The layout may list the index already added above; the comparison in upper case keeps it
      // from being opened twice. A listed file that does not exist is passed over.
      if (text::upper(name) == text::upper(table + ".NTX") || !rt.files.file(name)) continue;
      paths.push_back(rt.host_path(name));
    }
  }
  if (paths.empty()) return;
  rt.db.current().set_index(paths);
  rt.db.current().go_top();
}

bool open_for_reading(Runtime& rt, const std::string& name) {
  rt.db.select(1);
  if (!shell::use_net(rt, name, false, 3)) {
    someone_in_file(rt, name);
    return false;
  }
  open_indexes(rt, before_dot(name));
  return true;
}

}  // namespace kova::utilities
