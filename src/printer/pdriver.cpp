// PDRIVER: the screen, the 19-item menu and what each item sends or runs.
#include "printer/pdriver.h"

#include <array>
#include <string>

#include "printer/f_pdriver.h"
#include "printer/pdriver_art.h"
#include "printer/pdriver_files.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::printer {

namespace {

constexpr int kAltP = 281;
constexpr int kNameWidth = 30;

// The place in this list is the item's number, and for items 2 to 16 it also picks the PD_
// variable. Moving or inserting an entry therefore changes which code is sent, and the constants
// below must move with it.
constexpr std::array<const char*, 19> kItems = {"Eject",
                                                "Line feed",
                                                "Normal Size",
                                                "Small/Condensed",
                                                "Bold On",
                                                "Bold Off",
                                                "6 Lines per Inch",
                                                "8 Lines per Inch",
                                                "Print Landscape (Laser Only)",
                                                "Print Portrait  (Laser Only)",
                                                "Reset Printer",
                                                "Print Special String 1",
                                                "Print Special String 2",
                                                "Print Special String 3",
                                                "Print Special String 4",
                                                "Print Special String 5",
                                                "Run DOS Command/Program",
                                                "Change Default Printer",
                                                "Exit"};
constexpr int kEject = 1, kLineFeed = 2, kReset = 11, kRunCommand = 17, kChangePrinter = 18, kExit = 19;

// The texts keep to the left part of the box, as the menu takes columns 40 to 74.
void draw_screen(Runtime& rt) {
  Screen& s = rt.screen;
  shell::use_colour(rt, "INVERSE1");
  s.clear_to_end_of_row(24, 0);
  s.say(24, 0, " Esc (Exit)");
  shell::use_colour(rt, "BLUE");
  s.clear_rect(1, 1, 23, 78);
  s.box(1, 1, 23, 78, BoxLine::Double);
  shell::use_colour(rt, "MAGENTA");
  const auto& letters = printer_driver_letters();
  for (size_t i = 0; i < letters.size(); ++i) s.say(2 + static_cast<int>(i), 6, letters[i]);
  shell::use_colour(rt, "CYAN");
  const std::pair<int, const char*> lines[] = {{12, "Use this routine to set your"},
                                               {13, "printer up with one or more"},
                                               {14, "of the setup strings and"},
                                               {15, "commands listed to the right."},
                                               {17, "Select the 'Change Printer"},
                                               {18, "Default' option to change"},
                                               {19, "printer types."}};
  for (const auto& [row, text] : lines) s.say(row, 5, text);
}

void show_current_printer(Runtime& rt) {
  shell::use_colour(rt, "CYAN");
  rt.screen.say(20, 5, "Current printer is set to:");
  show_printer_name(rt, 21, 5);
}

// Sends the code of a PD_ variable at the printer's current place; the bytes sent,
// or nothing when the code is not a character expression.
std::optional<std::string> send_code(Runtime& rt, std::string_view pd_var) {
  // The code is worked out before the output is switched, so one that cannot be evaluated leaves
  // printer and console as they were.
  std::optional<std::string> bytes = code_bytes(rt, rt.vars.text_of(pd_var));
  if (!bytes) return std::nullopt;
  rt.out.set_device_print(true);
  rt.out.set_console(false);
  // Saying at the printer's own row and column makes it send the bytes without first moving the
  // head or feeding paper.
  rt.out.say(rt.out.prow(), rt.out.pcol(), Value::chr(*bytes));
  // Both switches go back at once, or later output would still go to the printer.
  rt.out.set_device_print(false);
  rt.out.set_console(true);
  rt.tone.tone(500, 1);
  return bytes;
}

void run_command(Runtime& rt) {
  const std::string command = shell::alltrim(rt.vars.text_of("PD_16"));
  // A driver without a command only sounds a tone, and the screen is left alone.
  if (command.empty()) {
    rt.tone.tone(1000, 1);
    return;
  }
  // The program may write over the whole screen, so the picture is put back when it ends.
  const std::string saved = rt.screen.save();
  rt.screen.set_pos(0, 0);
  rt.run(command);
  rt.screen.restore(saved);
}

// Items 2 to 16: the code of PD_(item - 1); all but the line feed join XPSTRING, the
// reset replacing it.
void send_item(Runtime& rt, int item) {
  // Item 3, "Normal Size", sends PD_2, and item 16 sends PD_15. PD_16 holds the command of item 17
  // and is not sent as a code.
  const std::string var = "PD_" + std::to_string(item - 1);
  std::optional<std::string> sent = send_code(rt, var);
  if (!sent || item == kLineFeed) return;
  // After "Bold On" and "Small/Condensed" the string holds PD_4 and then PD_3 in the order chosen.
  // A reset then leaves only the bytes of PD_10.
  rt.vars.set("XPSTRING", Value::chr(item == kReset ? *sent : rt.vars.text_of("XPSTRING") + *sent));
}

// Each way out of the menu loop ends here. A new exit must do the same, or Alt-P would stay
// without its procedure and the caller's screen would not come back.
void leave(Runtime& rt, const std::string& saved_screen) {
  rt.keys.keyboard(std::string{static_cast<char>(key::kDown), static_cast<char>(key::kUp)});
  rt.keys.set_key(kAltP, [&rt](const std::string&, int, const std::string&) { pdriver(rt); });
  rt.screen.restore(saved_screen);
}

}  // namespace

void show_printer_name(Runtime& rt, int row, int col) {
  // The cut to 30 characters also keeps the subtraction below from going under zero. A name of 12
  // characters is followed by 18 blanks.
  const std::string name = rt.vars.text_of("PD_NAME").substr(0, kNameWidth);
  shell::use_colour(rt, "WBLINK");
  rt.screen.say(row, col, name);
  // A shorter name than the one shown before must not leave the old one's tail.
  shell::use_colour(rt, "CYAN");
  rt.screen.say(row, col + static_cast<int>(name.size()), std::string(kNameWidth - name.size(), ' '));
  shell::use_colour(rt, "WHITE");
}

void pdriver(Runtime& rt) {
  ProcFrame frame(rt, "PDRIVER");
  const std::string pdscrn = rt.screen.save();
  // Taken off while the screen is up, so that Alt-P in the menu or the driver browser cannot start
  // PDRIVER inside itself.
  rt.keys.set_key(kAltP, {});
  rt.vars.declare_public("XPSTRING");
  // send_item appends to this variable, so it has to be text before the first code is sent.
  if (!rt.vars.find("XPSTRING")->is_text()) rt.vars.set("XPSTRING", Value::chr(""));

  draw_screen(rt);
  // Comes before the name is shown and tested, since both read PD_NAME.
  restore_default_printer(rt);
  shell::use_colour(rt, "CYAN");
  rt.screen.say(20, 5, "Current printer is set to:");
  show_printer_name(rt, 21, 5);
  shell::use_colour(rt, "WBLINK");
  rt.screen.say(9, 37, "->");
  shell::use_colour(rt, "WHITE");
  rt.screen.say(9, 23, "Select Option");
  // The keys wait in the queue until the menu opens. "C" finds "Change Default Printer", the one
  // item with that first letter, and Enter runs it, so a user without a printer lands in the
  // driver table.
  if (rt.vars.text_of("PD_NAME").find("NO Printer") != std::string::npos)
    rt.keys.keyboard(std::string{'C', static_cast<char>(key::kEnter)});
  const std::string port = shell::alltrim(rt.vars.text_of("D_PORT"));
  // "2" selects LPT2. With another value the printer output stays where it was.
  if (port == "1" || port == "2" || port == "3") rt.out.set_printer("LPT" + port);

  Value items = Value::array(kItems.size());
  for (size_t i = 0; i < kItems.size(); ++i) items.elements()[i] = Value::chr(kItems[i]);
  int item = 1;
  for (;;) {
    AchoiceArgs args;
    // Rows 9 to 22 show 14 of the 19 items at a time, so the list scrolls.
    args.top = 9;
    args.left = 40;
    args.bottom = 22;
    args.right = 74;
    args.items = items.array_ptr();
    args.selectable = Value::logic(true);
    args.initial_item = item;
    const int choice = rt.achoice(args);
    // Esc gives 0 and ends the menu just as "Exit" does.
    if (choice == 0 || choice == kExit) break;
    // Kept so that the menu reopens on the item last used.
    item = choice;
    if (choice == kEject) {
      // The page is ejected by the output itself. No PD_ code is involved and XPSTRING stays the
      // same.
      rt.out.eject();
    } else if (choice == kRunCommand) {
      run_command(rt);
    } else if (choice == kChangePrinter) {
      // If the driver table cannot be opened, the whole set-up screen ends.
      if (!change_default_printer(rt)) break;
    } else {
      send_item(rt, choice);
    }
    // Needed after a change of driver, and harmless after the other items, which leave PD_NAME
    // alone.
    show_current_printer(rt);
  }
  leave(rt, pdscrn);
}

}  // namespace kova::printer
