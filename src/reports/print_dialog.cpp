/*
 * Asks whether a report goes to the printer or to a file and routes the output there. The file
 * branch checks the typed name through print_file_allowed, which looks at its last three
 * characters and then at the files open in the work areas. Routing is the last step of either
 * branch, so an abandoned dialog has changed no printer setting.
 */
#include "reports/print_dialog.h"

#include <algorithm>
#include <vector>

#include "reports/setprnt.h"
#include "services/runtime/runtime.h"
#include "services/table/ntx.h"
#include "services/value/text.h"
#include "shell/helpers.h"

namespace kova::reports {

namespace {

constexpr std::string_view kQuestion = "Send Output to Printer? (Y/N)       ( No -> To File)";
// Positions of Y and N within kQuestion, counted from 0; with the question at column 2 they fall
// in columns 27 and 29. Rewording the question means recounting them.
constexpr int kYesOffset = 25, kNoOffset = 27;
constexpr std::string_view kNamePrompt = "Enter File Name: ";
constexpr std::string_view kRefusedMessage = "Not a print file: that name is a program, table, index or settings file";
constexpr std::string_view kNoNameMessage = "Enter a name for the print file, or Esc to leave";

// Compares whole entries between commas, case included, so callers pass capitals. The last entry
// has no comma after it: its end is the list's length, and the next start lies beyond it and stops
// the loop.
bool in_list(std::string_view list, std::string_view ext) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    if (list.substr(start, comma - start) == ext) return true;
    start = comma + 1;
  }
  return false;
}

// Host paths of every table, memo and index file a work area holds open.
std::vector<std::string> open_files(Runtime& rt) {
  std::vector<std::string> paths;
  for (int n = 1; n <= table::kWorkAreas; ++n) {
    // Areas without a table are passed over before their files are asked for.
    if (!rt.db.used(n)) continue;
    table::Area& area = rt.db.area(n);
    paths.push_back(area.table().path());
    paths.push_back(area.table().memo_file_path());
    for (int i = 1; i <= area.index_count(); ++i)
      if (const table::NtxFile* ix = area.index_file(i)) paths.push_back(ix->path());
  }
  return paths;
}

// The typed name is resolved to a host path first, so that two spellings of one file compare
// equal. Case is ignored on both sides. A name that cannot be resolved counts as not open.
bool names_open_file(Runtime& rt, std::string_view name) {
  files::HostName host;
  if (!rt.names.resolve(print::print_file_name(name), host).ok()) return false;
  const std::string wanted = text::lower(host.path);
  const std::vector<std::string> paths = open_files(rt);
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return text::lower(p) == wanted; });
}

}  // namespace

bool print_file_allowed(Runtime& rt, std::string_view name) {
  std::string trimmed(name);
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  if (shell::alltrim(trimmed).empty()) return false;
  const std::string upper = shell::upper_alltrim(trimmed);
  // No dot is looked for: "REPORT.DBF" and "MYDBF" both give "DBF" and are refused, while
  // "LOGHEAD.TXT" gives "TXT" and passes this test. A name under three characters is compared
  // whole.
  const std::string last3 = upper.size() < 3 ? upper : upper.substr(upper.size() - 3);
  const Value* xstring = rt.vars.find("XSTRING");
  const std::string_view refused =
      xstring != nullptr && xstring->is_text() ? std::string_view(xstring->text()) : kRefusedPrintExtensions;
  // XSTRING can replace the first list but not the second, which applies whatever XSTRING holds.
  if (in_list(refused, last3) || in_list(kOwnFileExtensions, last3)) return false;
  return !names_open_file(rt, trimmed);
}

PrintChoice print_or_file(Runtime& rt, const PrintDialog& dialog) {
  Screen& s = rt.screen;
  const bool cursor_was = s.cursor_on();
  if (dialog.cursor_off_for_bar) s.set_cursor(false);
  s.say(dialog.row, dialog.col, kQuestion);
  Menu menu;
  menu.prompt(s, dialog.row, dialog.col + kYesOffset, "Y");
  menu.prompt(s, dialog.row, dialog.col + kNoOffset, "N");
  // Gives 1 for Y, 2 for N and 0 when the bar is left without a choice.
  const int answer = menu_to(s, rt.keys, menu, rt.menu_settings, 1, rt.procs.current(), "");
  // Restored before the answer is examined, so every return finds the cursor as it was.
  s.set_cursor(cursor_was);
  if (answer == 0) return {};
  if (answer == 1) {
    const Value* port = rt.vars.find("D_PORT");
    // Without a text in D_PORT, port 1 is used.
    setprnt(rt, port != nullptr && port->is_text() ? port->text() : std::string("1"));
    return {PrintTarget::Printer, {}};
  }

  s.set_cursor(true);
  // Shared because the three lambdas are stored with the Get, which is handed to rt.gets, while
  // this function reads the name after the read.
  auto name = std::make_shared<std::string>(shell::pad(dialog.default_name, std::max<int>(dialog.name_width, 1)));
  Get g;
  g.name = "XNAME";
  g.row = dialog.name_row < 0 ? dialog.row + 2 : dialog.name_row;
  g.col = dialog.col;
  g.picture = dialog.picture;
  g.get = [name] { return Value::chr(*name); };
  g.set = [name](const Value& v) { *name = v.text(); };
  g.valid = [&rt, name] {
    if (print_file_allowed(rt, *name)) return Value::logic(true);
    shell::refusal_tones(rt);
    rt.screen.clear_to_end_of_row(24, 0);
    rt.screen.say(24, 0, shell::alltrim(*name).empty() ? kNoNameMessage : kRefusedMessage);
    // Refusing here keeps a forbidden name from reaching setprnt below.
    return Value::logic(false);
  };
  rt.gets.add_after_say(s, kNamePrompt, std::move(g));
  const ReadResult r = rt.read();
  if (r.escaped || r.last_key == 27) return {};
  const std::string file = shell::alltrim(*name);
  setprnt(rt, file);
  return {PrintTarget::File, file};
}

}  // namespace kova::reports
