// PCONFIG: the frame every setting screen shares, and the five kinds of edit on it
// (text fields, directories, lists, the port, Y/N bars).
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "printer/config.h"
#include "printer/pconfig_screens.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"
#include "shell/settings.h"

namespace kova::printer {

namespace {

constexpr int kPromptRow = 11, kPromptCol = 5;

std::string settings_file(Runtime& rt) { return rt.vars.text_of("D_DBLOC") + "KOVALOG.cfg"; }

struct TextField {
  const char* var;
  int row;
  const char* prompt;
  int width;
};

// Text settings: each padded to its width for the edit and trimmed afterwards.
// `valid` (when given) must accept the trimmed text before the cursor may leave.
bool edit_texts(Runtime& rt, const std::vector<TextField>& fields, const std::string& picture = {},
                std::function<bool(const std::string&)> valid = {}) {
  for (const TextField& f : fields) rt.vars.set(f.var, Value::chr(shell::pad(rt.vars.text_of(f.var), f.width)));
  for (const TextField& f : fields) {
    GetOptions opts;
    opts.picture = picture;
    if (valid) {
      const std::string var = f.var;
      opts.valid_call = [&rt, var, valid] { return Value::logic(valid(shell::alltrim(rt.vars.text_of(var)))); };
    }
    rt.at_say_get(f.row, kPromptCol, f.prompt, f.var, opts);
  }
  const ReadResult r = rt.read();
  if (r.escaped || r.last_key == key::kEsc) return false;
  for (const TextField& f : fields) rt.vars.set(f.var, Value::chr(shell::alltrim(rt.vars.text_of(f.var))));
  return true;
}

// A directory is accepted when empty or when its key file is found right after it,
// so it must end with "\" (or be a bare drive).
std::function<bool(const std::string&)> holds(Runtime& rt, std::string key_file) {
  return [&rt, key_file](const std::string& dir) { return dir.empty() || rt.files.file(dir + key_file); };
}

// A list of texts; the chosen one trimmed into the setting. False on Esc or when the
// list offers nothing.
bool choose_from(Runtime& rt, const char* var, const ArrayPtr& items, int top, int left, int bottom, int right) {
  const std::string current = shell::alltrim(rt.vars.text_of(var));
  int start = 1;
  for (size_t i = 0; i < items->size(); ++i) {
    const Value& v = (*items)[i];
    if (v.is_text() && shell::alltrim(v.text()) == current) {
      start = static_cast<int>(i) + 1;
      break;
    }
  }
  AchoiceArgs args;
  args.top = top;
  args.left = left;
  args.bottom = bottom;
  args.right = right;
  args.items = items;
  args.selectable = Value::logic(true);
  args.initial_item = start;
  const int choice = rt.achoice(args);
  if (choice == 0) return false;
  rt.vars.set(var, Value::chr(shell::alltrim((*items)[static_cast<size_t>(choice) - 1].text())));
  return true;
}

// The shippers of ARRSHIP up to the first entry that is not a text.
ArrayPtr shipper_list(Runtime& rt) {
  auto list = std::make_shared<Array>();
  const Value* arrship = rt.vars.find("ARRSHIP");
  if (arrship == nullptr || !arrship->is_array()) return list;
  for (const Value& v : arrship->elements()) {
    if (!v.is_text() || v.text().empty()) break;
    list->push_back(v);
  }
  return list;
}

// A Y/N bar on the letters of the prompt's "(Y/N)"; starts on the setting's value.
bool yes_no(Runtime& rt, const char* var, const char* prompt, int yes_col) {
  rt.screen.say(kPromptRow, kPromptCol, prompt);
  const Value* v = rt.vars.find(var);
  const bool on = v != nullptr && v->is_logic() && v->truth();
  Menu menu;
  menu.prompt(rt.screen, kPromptRow, yes_col, "Y");
  menu.prompt(rt.screen, kPromptRow, yes_col + 2, "N");
  const int choice = menu_to(rt.screen, rt.keys, menu, rt.menu_settings, on ? 1 : 2, "PCONFIG", "");
  if (choice == 0) return false;
  rt.vars.set(var, Value::logic(choice == 1));
  return true;
}

bool edit_setting(Runtime& rt, int option, int box_bottom) {
  switch (option) {
    case 1: return edit_texts(rt, {{"D_NAME", 11, "Enter Your Company Name: ", 30}});
    case 2:
      return edit_texts(rt, {{"D_ADDR1", 12, "  Address Line 1: ", 30},
                             {"D_ADDR2", 13, "  Address Line 2: ", 30},
                             {"D_CITY", 14, "City, State  ZIP: ", 30}});
    case 3: return edit_texts(rt, {{"D_TELE", 11, "Enter Your Company Telephone: ", 14}});
    case 4: {
      rt.screen.say(kPromptRow, kPromptCol, "Select The Default Shipper ->");
      const ArrayPtr shippers = shipper_list(rt);
      if (shippers->empty()) return false;  // no entry to offer: the default stays
      return choose_from(rt, "D_SHIPPER", shippers, 11, 35, box_bottom - 1, 58);
    }
    case 5:
      return edit_texts(rt, {{"D_INVLOC", 11, "Enter Location: ", 30}}, std::string(30, 'X'), holds(rt, "INV.DBF"));
    case 6:
      return edit_texts(rt, {{"D_POSLOC", 11, "Enter Location: ", 30}}, std::string(30, 'X'), holds(rt, "TERMS.DBF"));
    case 7:
      return edit_texts(rt, {{"D_CUSLOC", 11, "Enter Location: ", 30}}, std::string(30, 'X'),
                        holds(rt, "CUSTOMER.DBF"));
    case 8: {
      rt.vars.declare_private("XTEMP1", Value::chr(rt.vars.text_of("D_DBLOC")));
      if (!edit_texts(rt, {{"XTEMP1", 11, "Enter Location: ", 30}}, std::string(30, 'X'), holds(rt, "LOGHEAD.DBF")))
        return false;
      rt.vars.set("D_DBLOC", Value::chr(rt.vars.text_of("XTEMP1")));
      return true;
    }
    case 9: {
      rt.screen.say(15, kPromptCol, "Enter Your Report Printer Type -> ");
      auto types = std::make_shared<Array>();
      types->push_back(Value::chr("STANDARD"));
      types->push_back(Value::chr("LASER   "));
      return choose_from(rt, "D_PRINT", types, 15, 39, 16, 52);
    }
    case 10:
      return edit_texts(rt, {{"D_PORT", 11, "Enter Your Report Printer Port (1,2,3): ", 1}}, "9",
                        [](const std::string& port) { return port == "1" || port == "2" || port == "3"; });
    case 11: return yes_no(rt, "D_VISUAL", "Do you wish to have Visual Indexing? (Y/N)", 43);
    case 12: return yes_no(rt, "D_AINDEX", "Recreate all KOVA Log Indexes?  (Y/N)", 38);
    case 13: return yes_no(rt, "D_COLOR", "Do you have a color monitor? (Y/N)", 35);
    case 14: return yes_no(rt, "D_INTEN", "Set Color Intensity On?  (Y/N)", 31);
    default: return false;
  }
}

// The settings each setting screen edits, by its number.
std::vector<std::string> settings_of(int option) {
  switch (option) {
    case 1: return {"D_NAME"};
    case 2: return {"D_ADDR1", "D_ADDR2", "D_CITY"};
    case 3: return {"D_TELE"};
    case 4: return {"D_SHIPPER"};
    case 5: return {"D_INVLOC"};
    case 6: return {"D_POSLOC"};
    case 7: return {"D_CUSLOC"};
    case 8: return {"D_DBLOC"};
    case 9: return {"D_PRINT"};
    case 10: return {"D_PORT"};
    case 11: return {"D_VISUAL"};
    case 12: return {"D_AINDEX"};
    case 13: return {"D_COLOR"};
    case 14: return {"D_INTEN"};
    default: return {};
  }
}

}  // namespace

void pconfig(Runtime& rt, int option) {
  ProcFrame frame(rt, "PCONFIG");
  Screen& s = rt.screen;
  s.set_cursor(true);
  const SettingScreen& screen = setting_screen(option);
  int bottom = screen.bottom;
  if (option == 4) bottom = 11 + std::min<int>(static_cast<int>(shipper_list(rt)->size()), 10);
  const std::string saved = s.save(screen.top, 0, bottom, 79);
  shell::use_colour(rt, "BLUE");
  s.clear_rect(screen.top, 0, bottom, 79);
  s.box(screen.top, 0, bottom, 79, BoxLine::Single);
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, screen.title, screen.top);
  shell::use_colour(rt, "YELLOW");
  for (const ExplanatoryLine& line : screen.lines) s.say(line.row, line.col, line.text);
  shell::use_colour(rt, "WHITE");

  // Another station may confirm settings while this one is in the configuration: the
  // screen starts from the file, and a confirmation writes its own settings over the
  // file as it is then, so that what the other station confirmed stays.
  const std::string file_read = settings_file(rt);
  shell::restore_settings(rt, file_read);
  if (edit_setting(rt, option, bottom)) {
    std::vector<std::pair<std::string, Value>> edited;
    for (const std::string& name : settings_of(option))
      if (const Value* v = rt.vars.find(name)) edited.emplace_back(name, *v);
    shell::restore_settings(rt, file_read);
    for (const auto& [name, value] : edited) rt.vars.set(name, value);
    shell::save_settings(rt, settings_file(rt));
    if (option == 8) shell::save_settings(rt, "KOVALOG.CFG");
  } else {
    shell::restore_settings(rt, settings_file(rt));
  }
  s.restore(screen.top, 0, bottom, 79, saved);
  rt.keys.keyboard(std::string(1, static_cast<char>(key::kDown)));
  s.set_cursor(false);
}

}  // namespace kova::printer
