// PACKIT and FZAP: their badge, the question and the engine's PACK and ZAP.
#include "utilities/packit.h"

#include <string>

#include "services/runtime/runtime.h"
#include "services/value/text.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "utilities/table_prompt.h"
#include "utilities/util_common.h"

namespace kova::utilities {

namespace {

struct RemoveTexts {
  const char* proc;
  const char* badge_colour;
  // The badge starts in column 21, so this is 21 plus its length: 26 for "PACK!" and 25 for
  // "ZAP!".
  int badge_right;
  const char* badge;
  const char* banner;
  const char* question;
  bool zap;
};

constexpr RemoveTexts kPack = {
    "PACKIT", "BLUE", 26, "PACK!", "PACK ", " Are you sure you want to PACK (remove deleted records) ?  ", false};
constexpr RemoveTexts kZap = {
    "FZAP", "RED", 25, "ZAP!", "ZAP ", " Are you sure you want to ZAP (remove all records permanantly) ?  ", true};

// Both utilities run through here and differ only in their texts and the zap flag. The table is
// opened only after the Y, so leaving at either question touches no file.
void remove_records(Runtime& rt, const RemoveTexts& texts) {
  ProcFrame frame(rt, texts.proc);
  // ask_table reads and writes the name through this variable, so it must exist before the call.
  rt.vars.declare_private("THEDB");
  shell::use_colour(rt, texts.badge_colour);
  rt.screen.box(1, 20, 3, texts.badge_right);
  say_in(rt, "RBLINK", 2, 21, texts.badge);
  shell::use_colour(rt, "BLUE");
  rt.screen.clear_rect(16, 10, 18, 74);
  rt.screen.box(16, 10, 18, 74);
  rt.screen.say(18, 64, "KELDWIN");
  shell::use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  const auto name = ask_table(rt, {17, 12, "Enter Database Name: ", 30, false});
  if (!name) return;
  shell::use_colour(rt, "WHITE");
  rt.screen.clear_rect(12, 2, 16, 77);
  rt.screen.box(12, 2, 16, 77);
  rt.screen.say(16, 67, "KELDWIN");
  say_in(rt, "RBLINK", 13, 30, texts.banner + *name);
  shell::use_colour(rt, "CYAN");
  rt.screen.set_cursor(true);
  // Starts as N, so Enter alone removes nothing.
  rt.vars.declare_private("RESP", Value::chr("N"));
  GetOptions yes_no;
  yes_no.picture = "Y";
  rt.at_say_get(14, 3, texts.question, "M->RESP", yes_no);
  rt.read();
  rt.screen.set_cursor(false);
  // The order matters: f_ck_fil opens the table exclusively, with its indexes, and is reached only
  // after a Y. When it fails it has shown its own message and there is no table to close.
  if (text::upper(rt.vars.text_of("RESP")) == "Y" && f_ck_fil(rt, *name)) {
    if (texts.zap)
      rt.db.current().zap();
    else
      rt.db.current().pack();
    rt.db.close_current();
  }
  shell::use_colour(rt, "WHITE");
}

}  // namespace

void packit(Runtime& rt) { remove_records(rt, kPack); }
void fzap(Runtime& rt) { remove_records(rt, kZap); }

}  // namespace kova::utilities
