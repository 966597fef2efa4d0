/*
 * Shows a list of files in a box and returns the name of the one chosen. The list is sorted first,
 * one display line is built per file in the same order, and the chooser's 1-based answer indexes
 * back into the sorted list. The rules and the lines share fixed column widths, so a change to one
 * needs the same change in the other.
 */
#include "utilities/file_picker.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "shell/colorset.h"
#include "shell/helpers_screen.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

constexpr int kTop = 4, kLeft = 10, kRight = 49, kLastBottom = 22;
constexpr char kBar = '\xB3', kLine = '\xC4';

// The widths 14, 12 and 10 with four corner or tee pieces make 40 characters, exactly columns 10
// to 49. The tees fall at columns 25 and 38.
std::string rule(char left, char tee, char right) {
  return left + std::string(14, kLine) + tee + std::string(12, kLine) + tee + std::string(10, kLine) + right;
}

void draw_hint(Runtime& rt, const PickerLook& look) {
  shell::use_colour(rt, "CYAN");
  const int top = look.hint_box_top;
  rt.screen.clear_rect(top, 53, top + 5, 78);
  rt.screen.box(top, 53, top + 5, 78);
  const std::string lines[] = {look.hint_first, std::string("using the ") + '\x18' + " or " + '\x19',
                               "arrow keys, then press", "Enter/Return."};
  shell::use_colour(rt, "YELLOW");
  for (int i = 0; i < 4; ++i) rt.screen.say(top + 1 + i, 55, lines[i]);
}

}  // namespace

// Lines start at column 11, so 12 characters of name and 2 blanks put the first bar at column 25,
// and the size between blanks puts the second at 38. Sizes of up to 10 digits keep this alignment.
std::string picker_line(const files::DirMatch& file) {
  char size[16];
  std::snprintf(size, sizeof size, "%10llu", static_cast<unsigned long long>(file.size));
  return fit(file.name, 12) + "  " + kBar + ' ' + size + ' ' + kBar + ' ' + date::dtoc(file.date);
}

std::string pick_file(Runtime& rt, std::vector<files::DirMatch> files, const PickerLook& look) {
  const std::string screen = rt.screen.save();
  rt.screen.set_cursor(false);
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  // The list fills rows 7 to bottom - 1, one per file: 15 files give bottom 22 and just fit, while
  // 16 give 23, which is cut back to 22 and turns the More sign on.
  int bottom = 7 + static_cast<int>(files.size());
  const bool more = bottom > kLastBottom;
  if (more) bottom = kLastBottom;

  shell::use_colour(rt, "CYAN");
  rt.screen.clear_rect(kTop, kLeft, bottom, kRight);
  rt.screen.box(kTop, kLeft, bottom, kRight);
  say_in(rt, look.title_colour, kTop, look.title_col, look.title);
  // Column 21 is two past the default title column, so the words land on the same words inside the
  // brackets.
  if (!look.title_words.empty()) say_in(rt, "WHITE", kTop, 21, look.title_words);
  say_in(rt, "YELLOW", 5, 12, "FILE NAME      SIZE         DATE USED");
  draw_hint(rt, look);
  shell::use_colour(rt, "CYAN");
  rt.screen.say(6, kLeft, rule('\xC3', '\xC2', '\xB4'));
  rt.screen.say(bottom, kLeft, rule('\xC0', '\xC1', '\xD9'));
  if (look.signed_box) rt.screen.say(bottom, 38, "KELDWIN");
  shell::use_colour(rt, "GREEN");
  shell::center1(rt, "               PRESS  Esc  TO ABORT...               ", 24);
  if (more) say_in(rt, "RBLINK", bottom, 51, std::string(" More ") + '\x19' + ' ');

  auto lines = std::make_shared<Array>();
  lines->reserve(files.size());
  for (const auto& f : files) lines->push_back(Value::chr(picker_line(f)));
  shell::use_colour(rt, "CYAN");
  AchoiceArgs args;
  args.top = 7;
  args.left = kLeft + 1;
  args.bottom = bottom - 1;
  args.right = kRight - 1;
  args.items = lines;
  const int choice = rt.achoice(args);
  rt.screen.restore(screen);
  // The screen is already restored here, so a choice and an abort leave it alike.
  if (choice <= 0 || choice > static_cast<int>(files.size())) return {};
  return files[static_cast<size_t>(choice - 1)].name;
}

}  // namespace kova::utilities
