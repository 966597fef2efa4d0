// VIEWRPT and PFILE: "View Reports On Screen" asks for a file name, or lists the
// ".TXT" files with their sizes and dates to view one or type it to the printer.
#include <string>
#include <vector>

#include "reports/report_entries.h"
#include "reports/setprnt.h"
#include "reports/viewfile.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "services/value/number.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"

namespace kova::reports {

namespace {

constexpr int kAltP = 281;
constexpr int kListLeft = 11, kListRight = 48;

// VIEW REPORT in block letters: '#' a full block, '^' an upper half, '_' a lower half;
// a shade (176) falls below and right of each letter's strokes.
constexpr const char* kBanner[5] = {
    "#   # ### #### #   #   ###_  #### ###_  _###_ ###_  #####",
    "#   #  #  #    #   #   #   # #    #   # #   # #   #   #  ",
    "#   #  #  ###  # # #   ###^  ###  ###^  #   # ###^    #  ",
    "^_ _^  #  #    # # #   #  ^_ #    #     #   # #  ^_   #  ",
    "  ^   ### #### ^_^_^   #   # #### #     ^###^ #   #   #  ",
};

// Turns one row of the pattern into block characters. A stroke wins over a shade; a blank is
// shaded only when the cell one row up and one column left is a '#'. In row 1, column 1 is blank
// and row 0 has '#' at column 0, so it becomes a shade.
std::string banner_row(int r) {
  std::string out;
  const std::string_view row = kBanner[r];
  // Runs one column past the row's end, so that a '#' in the last column still gets its shade in
  // the row below.
  for (size_t c = 0; c <= row.size(); ++c) {
    const char ch = c < row.size() ? row[c] : ' ';
    if (ch == '#')
      out += '\xDB';
    else if (ch == '^')
      out += '\xDF';
    else if (ch == '_')
      out += '\xDC';
    else if (r > 0 && c > 0 && kBanner[r - 1][c - 1] == '#')
      out += '\xB0';
    else
      out += ' ';
  }
  return out;
}

void draw_prompt_screen(Runtime& rt) {
  Screen& s = rt.screen;
  shell::use_colour(rt, "BLUE");
  s.clear_to_end_of_row(24, 0);
  s.clear_rect(1, 0, 14, 79);
  s.box(1, 0, 14, 79, BoxLine::Double);
  shell::use_colour(rt, "INVERSE2");
  shell::center1(rt, "\xDD View Reports Onscreen \xDE", 1);
  shell::use_colour(rt, "MAGENTA");
  for (int r = 0; r < 5; ++r) s.say(2 + r, 1, banner_row(r));
  shell::use_colour(rt, "YELLOW");
  s.say(8, 3, "Use this option to view (and optionally print) any report written to disk.");
  s.say(9, 3, "Press Enter/Return on an empty prompt to display all files with the");
  s.say(10, 3, "extension of '.TXT'.");
  s.say(11, 3, "No limit on file size, but a large file/report takes longer to 'load'...");
}

// The widths must match the rules of the box in file_list. With the list at column 11, the
// 12-character name and two blanks put the first bar at column 25, and the 10-digit size puts the
// second at column 38, right under the tees.
std::string list_line(const files::DirMatch& m) {
  std::string line = shell::pad(m.name, 12) + "  \xB3 " + number::str(static_cast<double>(m.size), 10, 0) + " \xB3 " +
                     date::dtoc(m.date);
  return line;
}

// PFILE: Enter views the highlighted file, Alt-P types it to the printer.
int pfile(Runtime& rt, int mode, int element, const std::vector<std::string>& names) {
  // Modes below 3 bring no key to act on. The answer 2 keeps achoice running and 0 ends it.
  if (mode < 3) return 2;
  const int k = rt.keys.lastkey();
  if (k == key::kEsc) return 0;
  // element counts from 1, so this check has to come before names is indexed with element - 1.
  if (element < 1 || element > static_cast<int>(names.size())) return 2;
  const std::string name = names[static_cast<size_t>(element - 1)];
  if (k == key::kEnter) {
    const std::string screen = rt.screen.save();
    // The viewer paints over the full screen, leaves another colour set and, once closed with Esc,
    // has closed all work areas, so no open table can be counted on after this call.
    viewfile(rt, name);
    shell::use_colour(rt, "CYAN");
    rt.screen.restore(screen);
  } else if (k == kAltP) {
    const std::string screen = rt.screen.save();
    rt.screen.set_cursor(false);
    shell::use_colour(rt, "MAGENTA");
    rt.screen.clear();
    rt.keys.keyboard("");
    rt.out.type_file(name, true);
    shell::use_colour(rt, "CYAN");
    rt.screen.restore(screen);
  }
  return 2;
}

// Pending keys are dropped first, because one still waiting would end the three-second inkey at
// once and the message would hardly be seen.
void no_files(Runtime& rt) {
  rt.keys.keyboard("");
  shell::use_colour(rt, "MBLINK");
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, "No .TXT files to edit!    Go print a report to disk first!");
  rt.tone.tone(2422, 2);
  shell::use_colour(rt, "WHITE");
  rt.keys.inkey(3);
}

void file_list(Runtime& rt) {
  const std::vector<files::DirMatch> found = rt.files.adir("*.txt");
  if (found.empty()) return no_files(rt);
  Screen& s = rt.screen;
  const int n = static_cast<int>(found.size());
  // The box grows with the list, one row per file from row 10, and stops at row 23. Five files
  // give a bottom line at row 15 with the list in rows 10 to 14; 20 files give row 23 with 13 rows
  // showing, and the rest are reached by scrolling.
  const int bottom = std::min(n + 10, 23);
  shell::use_colour(rt, "BLUE");
  s.clear_rect(7, 10, bottom, 50);
  s.box(7, 10, bottom, 50, BoxLine::Double);
  // The divider and the bottom line each span columns 10 to 50: 14, 12 and 11 line characters plus
  // four corners or tees make 41.
  s.say(
      9, 10,
      "\xC7" + std::string(14, '\xC4') + "\xC2" + std::string(12, '\xC4') + "\xC2" + std::string(11, '\xC4') + "\xB6");
  s.say(
      bottom, 10,
      "\xC8" + std::string(14, '\xCD') + "\xCF" + std::string(12, '\xCD') + "\xCF" + std::string(11, '\xCD') + "\xBC");
  shell::use_colour(rt, "INVERSE2");
  s.say(8, 11, "  File Name          Size    Date Used ");
  shell::use_colour(rt, "INVERSE1");
  s.clear_to_end_of_row(24, 0);
  s.say(24, 0, "Esc (Exit/Abort)   F1 (Help)   Enter/Return (View)   Alt P (Print)");
  shell::use_colour(rt, "INVERSE");
  s.say(24, 0, "Esc");
  s.say(24, 19, "F1");
  s.say(24, 31, "Enter/Return");
  s.say(24, 53, "Alt P");

  shell::use_colour(rt, "YELLOW");
  // Filled in the same order as lines, so that the element number pfile receives finds the bare
  // file name behind a formatted row.
  std::vector<std::string> names;
  Value lines = Value::array(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    names.push_back(found[i].name);
    lines.elements()[i] = Value::chr(list_line(found[i]));
  }
  shell::use_colour(rt, "CYAN");
  AchoiceArgs args;
  args.top = 10;
  // The list ends above the box's bottom line, which the rows of a full list would reach.
  args.bottom = n + 10 > 23 ? 22 : bottom - 1;
  args.left = kListLeft;
  args.right = kListRight;
  args.items = lines.array_ptr();
  args.selectable = Value::logic(true);
  // names is captured by reference, which holds because achoice calls the function only while
  // file_list is still running.
  args.function = [&rt, &names](int mode, int element, int) { return pfile(rt, mode, element, names); };
  // pfile answers 2 after viewing or printing, so the list stays open; its 0 on Esc ends the loop.
  // Any other result but 0 opens the list again.
  while (rt.achoice(args) != 0) {}
  rt.keys.keyboard("");
}

}  // namespace

// A typed name that exists goes straight to the viewer; an empty or unknown one leads to the file
// list. Each way out puts back the screen saved here.
void viewrpt(Runtime& rt) {
  ProcFrame frame(rt, "VIEWRPT");
  rt.vars.declare_private("TNAME");
  const std::string screen = rt.screen.save();
  draw_prompt_screen(rt);
  rt.screen.set_cursor(true);
  shell::use_colour(rt, "WHITE");
  // The 80 blanks set how long a name can be typed, while the "@S20" picture shows it through a
  // window of 20 columns that scrolls.
  rt.vars.set("TNAME", Value::chr(std::string(80, ' ')));
  GetOptions opts;
  opts.picture = "@S20";
  rt.at_say_get(13, 3, "Enter Report File Name to View On Screen: ", "TNAME", opts);
  const ReadResult r = rt.read();
  // Esc leaves before setprnt is called, so the printer routing stays as it was.
  if (r.escaped || r.last_key == key::kEsc) return rt.screen.restore(screen);
  const std::string name = shell::alltrim(rt.vars.text_of("TNAME"));
  rt.vars.set("TNAME", Value::chr(name));
  // Done ahead of both paths, so that Alt P in the file list prints to the port held in D_PORT.
  setprnt(rt, rt.vars.text_of("D_PORT"));
  if (!name.empty() && rt.files.file(name)) {
    viewfile(rt, name);
    rt.screen.set_cursor(false);
    return rt.screen.restore(screen);
  }
  file_list(rt);
  rt.screen.restore(screen);
}

}  // namespace kova::reports
