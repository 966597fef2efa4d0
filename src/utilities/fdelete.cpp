/*
 * Marks or recalls the records that pass a typed condition, changing one record at a time. Both
 * commands run the same steps and differ only in the MarkTexts they hand in: a table is asked for
 * and opened in area 1, the condition is typed and checked, then the records are walked. The
 * condition is not handed to the walk as text; the walk relies on the filter in force on the
 * current area by then.
 */
#include "utilities/fdelete.h"

#include <string>

#include "log/femp_edit.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"
#include "shell/use_net.h"
#include "utilities/table_prompt.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

constexpr size_t kFilterWidth = 80;
// How often the count reaches the terminal while records are changed.
constexpr int64_t kShowEveryMs = 100;

struct MarkTexts {
  const char* proc;
  const char* title;
  const char* prompt;
  const char* count_label;
  // It is also the state to skip: a record whose deleted() already equals it needs no change.
  bool marking;  // delete (true) or recall (false)
};

constexpr MarkTexts kDelete = {"FDELETE", "[ DELETE SELECTED RECORDS (Not Already Deleted) ]",
                               "Delete Records For Condition: ", "Number of Records Deleted: ", true};
constexpr MarkTexts kRecall = {"FRECALL", "[ RECALL SELECTED RECORDS (Marked as Deleted) ]",
                               "Recall Records For Condition: ", "Number of Records Recalled: ", false};

// Marks or recalls the records the filter lets through, writing the count as it goes.
void change_marks(Runtime& rt, const MarkTexts& texts) {
  table::Area& area = rt.db.current();
  area.go_top();
  say_in(rt, "YELLOW", 21, 5, texts.count_label);
  // The count goes right behind the label: 27 characters from column 5 put it at column 32 for
  // delete, 28 put it at column 33 for recall.
  const int r = rt.screen.col();
  shell::use_colour(rt, "CYAN");
  uint64_t x = 0;
  int64_t shown_at = rt.os.clock.ticks_ms();
  for (; !area.eof(); area.skip(1)) {
    if (area.deleted() == texts.marking) continue;
    ++x;
    shiplog::lock_record_retrying(rt, area);
    {
      // The destructor unlocks at the end of this block, also when the change throws, so no lock
      // is held while the screen is written.
      struct Unlock {
        table::Area& a;
        ~Unlock() { a.unlock(); }
      } unlock{area};
      if (texts.marking)
        area.delete_record();
      else
        area.recall();
    }
    // The number only grows, as from 9 to 10, so it covers the one before without clearing.
    rt.screen.say(21, r, std::to_string(x));
    if (rt.os.clock.ticks_ms() - shown_at >= kShowEveryMs) {
      rt.os.terminal.present();
      shown_at = rt.os.clock.ticks_ms();
    }
  }
}

void mark_records(Runtime& rt, const MarkTexts& texts) {
  ProcFrame frame(rt, texts.proc);
  rt.vars.declare_private("THEDB");
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(16, 1, 23, 78);
  rt.screen.box(16, 1, 23, 78);
  rt.screen.say(23, 68, "KELDWIN");
  shell::use_colour(rt, "INVERSE");
  shell::center1(rt, texts.title, 16);
  shell::use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  const auto name = ask_table(rt, {17, 5, "Enter Database Name: ", 30, true});
  if (!name) return;
  // Column 26 is 5 plus the 21 characters of the prompt, so the name replaces the typed answer.
  // Recall shows it before the open, delete only once the open has succeeded.
  if (!texts.marking) say_in(rt, "YELLOW", 17, 26, fit(*name, 33));
  rt.db.select(1);
  if (!shell::use_net(rt, *name, false, 3)) {
    someone_in_file(rt, *name);
    return;
  }
  if (texts.marking) say_in(rt, "YELLOW", 17, 26, fit(*name, 33));
  fscroll1(rt);
  say_in(rt, "GREEN", 19, 5, "Sample condition:   COST > 100 ");
  shell::use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  rt.vars.declare_private("FILTER", Value::chr(std::string(kFilterWidth, ' ')));
  const bool entered =
      read_text_field(rt, {18, 5, texts.prompt, "FILTER", "@S32", [&rt] { return Value::logic(filt(rt)); }});
  rt.screen.set_cursor(false);
  const std::string filter = shell::alltrim(rt.vars.text_of("FILTER"));
  // Esc or a blank condition leaves before a record is touched, so blank never stands for the
  // whole table.
  if (!entered || filter.empty()) return;
  say_in(rt, "YELLOW", 20, 5, "CONDITION: " + filter.substr(0, 60));
  change_marks(rt, texts);
  rt.db.close_current();
  shell::use_colour(rt, "RBLINK");
  shell::center1(rt, "Press any key to continue...", 22);
  rt.keys.inkey(99);
  shell::use_colour(rt, "WHITE");
}

}  // namespace

void fdelete(Runtime& rt) { mark_records(rt, kDelete); }
void frecall(Runtime& rt) { mark_records(rt, kRecall); }

}  // namespace kova::utilities
