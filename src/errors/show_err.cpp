// The error window, the error file and the advice windows.
#include "errors/show_err.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "errors/error_log.h"
#include "services/runtime/runtime.h"
#include "services/value/text.h"

namespace kova::errors {

namespace {

struct Advice {
  std::string_view word;
  std::vector<std::string_view> lines;
  int first_row;
  bool open_advice;  // the one that leaves a CONFIG.SYS behind
};

// Searched in this order; the first word found wins.
const std::array<Advice, 5>& advice_table() {
  static const std::array<Advice, 5> table{{
      {"field numeric overflow",
       {"This error is generally caused by:", " * 1. Database Field (ie: SUBTOTAL ), is not large/wide enough.",
        "      Increase field width (ie: Length of 12, Decimals of 2)...",
        " * 2. Check Price, Cost, Retail fields for an extra high value,",
        "      as well as an extra high qty or onhand value..."},
       6,
       false},
      {"undefined ident",
       {"This error is generally caused by:",
        " * 1. Installing an updated KOVA module and NOT running the KOVA Update &",
        "      Conversion program against ALL the modules.",
        "   2. The removal of a key field with the Modify Database option.", "   3. Bad Index (Reindex)"},
       6,
       false},
      {"open",
       {"This error is generally caused by:", " * 1. Not enough files open in your CONFIG.SYS file..",
        "      Increase them to 99,   ie:  FILES=99", " * 2. Missing a database or configuration file.",
        " * 3. Sharing violation on a network (being used exclusively)."},
       6,
       true},
      {"memory",
       {"This error is generally caused by not enough free memory due to:",
        " * 1. Too many TSRs (memory resident programs).", "   2. Corrupted Index (Reindex)."},
       6,
       false},
      {"index", {"Probably a bad index... Reindex..."}, 8, false},
  }};
  return table;
}

constexpr std::string_view kPressAnyKey = "Press any key to continue... <BREAK>";
// Columns for the error text inside the window.
constexpr size_t kErrorWidth = 74;

// A DOS name of the current directory as a host path; "" when it cannot be had.
std::string host_file(Runtime& rt, std::string_view name, bool& exists) {
  files::HostName hn;
  exists = false;
  if (!rt.names.resolve(name, hn).ok()) return {};
  exists = hn.found;
  return hn.path;
}

// CLEAR TYPEAHEAD: the keys queued, the mouse driver's and those typed ahead.
void empty_keyboard(Runtime& rt) { rt.keys.keyboard(""); }

// Printer output back to the standard printer device (closing any print file), the
// device back to the screen, the console on. A printer that fails again while its
// job is closed has had its answer already.
void output_to_screen(Runtime& rt) {
  try {
    rt.out.set_printer("");
  } catch (const RuntimeError&) {}
  rt.out.set_device_print(false);
  rt.out.set_console(true);
}

void write_log(Runtime& rt, std::string_view text) {
  Screen& sc = rt.screen;
  bool exists = false;
  const std::string path = host_file(rt, errors::kErrorLogName, exists);
  sc.say(4, 3, exists ? "Appending Error to File: KOVAERR.TXT" : "Creating Error File: KOVAERR.TXT");
  if (path.empty()) return;
  const std::string line = errors::error_log_line(rt.os.clock.now(), text);
  if (errors::append_error_line(rt.os.fs, rt.os.clock, path, line) == errors::LogWrite::EmptiedFirst) {
    sc.clear_rect(5, 2, 5, 77);  // the row may hold the tail of a long error text
    sc.say(5, 3, "KOVAERR.TXT too large! Erasing!!!");
    (void)rt.keys.inkey(2);
  }
}

void show_advice(Runtime& rt, const Advice& advice) {
  Screen& sc = rt.screen;
  sc.setcolor("BR+/N");
  sc.box(5, 1, 12, 78, BoxLine::Double);
  sc.setcolor("W+/N");
  sc.clear_rect(6, 2, 11, 77);
  int row = advice.first_row;
  for (std::string_view line : advice.lines) sc.say(row++, 2, line);
  sc.setcolor("GR+/N");
  sc.say(11, 3, kPressAnyKey);
  empty_keyboard(rt);
  if (advice.open_advice) {
    bool exists = false;
    const std::string path = host_file(rt, errors::kConfigSysName, exists);
    if (!path.empty() && !exists) (void)errors::create_config_sys(rt.os.fs, path);
  }
  (void)rt.keys.inkey(60);
}

}  // namespace

int advice_for(std::string_view text) {
  const std::string searched = text::lower(text);
  const auto& table = advice_table();
  for (size_t i = 0; i < table.size(); ++i)
    if (searched.find(table[i].word) != std::string::npos) return static_cast<int>(i);
  return -1;
}

void show_err(Runtime& rt, std::string_view text) {
  Screen& sc = rt.screen;
  const std::string saved_rows = sc.save(1, 0, 12, Screen::kCols - 1);
  const std::string saved_colour = sc.setcolor();

  output_to_screen(rt);

  sc.setcolor("R+/N");
  sc.clear_rect(1, 1, 7, 78);
  sc.box(1, 1, 7, 78, BoxLine::Double);
  sc.say(1, 15, "[ *** An unrecoverable error has occurred! *** ]");
  sc.say(2, 3, "When reporting errors, be sure to include all the following information:");

  sc.setcolor("W+*/N");
  const std::string error_line = "Error: " + std::string(text);
  sc.say(3, 3, error_line.substr(0, kErrorWidth));
  // A longer text goes on under the file's line rather than being lost.
  if (error_line.size() > kErrorWidth) sc.say(5, 3, error_line.substr(kErrorWidth, kErrorWidth));
  rt.tone.tone(4110, 1);

  sc.setcolor("W+/N");
  write_log(rt, text);

  sc.setcolor("GR+/N");
  sc.say(6, 3, kPressAnyKey);
  empty_keyboard(rt);
  (void)rt.keys.inkey(60);

  if (int i = errors::advice_for(text); i >= 0) show_advice(rt, advice_table()[static_cast<size_t>(i)]);

  sc.set_cursor(true);
  sc.restore(1, 0, 12, Screen::kCols - 1, saved_rows);
  sc.setcolor(saved_colour);
  throw Break{std::string(text)};
}

}  // namespace kova::errors
