// The entry procedure. A break from an error handler unwinds to the recovery point
// here, which tidies up, says so and runs the set-up again: the program never falls
// back to the shell on an error.
#include "shell/kovalog.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "data/allhere.h"
#include "errors/error_log.h"
#include "errors/handlers.h"
#include "services/keys/key_codes.h"
#include "services/value/error.h"
#include "services/value/text.h"
#include "shell/cartoon.h"
#include "shell/colorset.h"
#include "shell/f_exit.h"
#include "shell/headscrn.h"
#include "shell/helpers.h"
#include "shell/login.h"
#include "shell/logo.h"
#include "shell/mouse.h"
#include "shell/port_settings.h"
#include "shell/settings.h"
#include "shell/use_net.h"

namespace kova::shell {
namespace {

using shell::MouseKeys;

struct Choice {
  const char* prompt;
  const char* message;
};

constexpr Choice kChoices[] = {
    {"1  SHIPPING LOG   ", "Browse, View, Edit, and Maintain the Shipping Log"},
    {"2  REPORTS        ", "    Miscellaneous Reports, Labels & Routines     "},
    {"3  CONFIGURATION  ", "       Set Your KOVA LOG Configuration           "},
    {"4  MISC ROUTINES  ", "   Miscellaneous Database Management Routines    "},
    {"5  EXIT           ", "                Exit to Dos                      "},
};

void bind_words(Runtime& rt, const std::vector<std::string>& words) {
  static constexpr const char* kNames[] = {"PARM", "PARM1", "PARM2", "PARM3"};
  for (size_t i = 0; i < 4; ++i) rt.vars.declare_private(kNames[i], i < words.size() ? Value::chr(words[i]) : Value());
}

bool first_word_is_index(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  return text::upper(words[0]).find("INDEX") != std::string::npos;
}

void say_at(Runtime& rt, int row, int col, std::string_view text) { rt.screen.say(row, col, text); }

// Printer output back to the standard printer device, @ ... SAY to the screen, ?
// output to the console.
void output_to_screen(Runtime& rt) {
  rt.out.set_printer("");
  rt.out.set_device_print(false);
  rt.out.set_console(true);
}

// The shipper list ARRSHIP: the codes of the first 50 records of SHIPPERS, in record order.
void load_shippers(Runtime& rt) {
  const std::string dbloc = rt.vars.text_of("D_DBLOC");
  rt.vars.declare_public("ARRSHIP");
  if (!shell::use_net(rt, dbloc + "SHIPPERS", false, 5)) {
    auto list = std::make_shared<Array>();
    for (const char* s : {"PICKUP", "DELIVER", "UPS"}) list->push_back(Value::chr(s));
    rt.vars.set("ARRSHIP", Value::array(list));
    return;
  }
  auto& area = rt.db.current();
  const uint32_t last = area.lastrec();
  const uint32_t n = last < 51 ? last : 50;
  auto list = std::make_shared<Array>(n);
  area.go_top();  // no index is open: record order
  for (uint32_t i = 0; i < n; ++i) {
    (*list)[i] = rt.eval("SHIPPER");
    area.skip(1);
  }
  rt.vars.set("ARRSHIP", Value::array(list));
  rt.db.close_current();
}

// A record count on the main screen; a table that fails to open shows 0.
void show_count(Runtime& rt, std::string_view table, int row) {
  const std::string name = rt.vars.text_of("D_DBLOC") + std::string(table);
  uint32_t count = 0;
  if (shell::use_net(rt, name, false, 5)) count = rt.db.current().lastrec();
  say_at(rt, row, 41, std::to_string(count));
  rt.db.close_current();
}

void restore_headscrn(Runtime& rt) { rt.screen.restore(rt.vars.text_of("HEADSCRN")); }

void run_allhere(Runtime& rt, bool rebuild_all, const MainMenuEntries& entries) {
  data::AllhereOptions opts;
  opts.rebuild_all = rebuild_all;
  opts.manual = entries.manual;
  opts.shipped_dir = entries.shipped_dir;
  opts.setting_defaults = setting_defaults;
  // Index groups are rebuilt on tables opened shared, with USE_NET's count-down.
  opts.open_table = [](Runtime& r, std::string_view name, int attempts) {
    return shell::use_net(r, name, false, attempts);
  };
  data::allhere(rt, opts);
}

// Everything from the restart point to the main menu: the environment settings, the
// public settings and the configuration file, first-run set-up, colours, due index
// rebuilds, the main screen with its shipper list and record counts. Returns false
// when the INDEX word asks the program to end after the colours.
bool start_up(Runtime& rt, MouseKeys& mouse, const std::vector<std::string>& words, const MainMenuEntries& entries) {
  mouse.m_set_on();
  rt.menu_settings = {true, 24, false};  // SET WRAP ON, SET MESSAGE TO 24
  rt.expr().exact = false;
  rt.db.set_exclusive(false);
  rt.db.set_deleted(false);
  rt.keys.set_key(key::kF1, entries.help);
  rt.screen.set_cursor(false);

  public_vars(rt);
  if (!rt.files.file("KOVALOG.CFG")) run_allhere(rt, false, entries);
  restore_settings(rt, "KOVALOG.CFG");
  colorset(rt, !rt.vars.flag_of("D_COLOR") || words.size() > 3);

  if (first_word_is_index(words)) {
    // The INDEX word rebuilds every index, then leaves: a way for an administrator to
    // repair indexes without going through the menus.
    run_allhere(rt, true, entries);
    rt.screen.restore(rt.vars.text_of("FIRSTSCRN"));
    use_colour(rt, "WHITE");
    rt.screen.set_cursor(true);
    rt.screen.clear_to_end_of_row(24, 0);
    rt.out.qout({});
    mouse.m_set_off();
    return false;
  }

  run_allhere(rt, false, entries);
  shell::load_port_settings(rt);
  headscrn(rt);
  load_shippers(rt);
  rt.db.select(1);
  show_count(rt, "loghead", 11);
  show_count(rt, "logdet", 12);
  rt.vars.declare_private("HEADSCRN", Value::chr(rt.screen.save()));
  rt.vars.set("OPT", Value::num(1));
  rt.menu_settings.message_center = true;
  cartoon(rt);
  return true;
}

void after_subsystem(Runtime& rt, bool printer_reset, bool save_again) {
  restore_headscrn(rt);
  use_colour(rt, "WHITE");
  rt.screen.set_cursor(false);
  if (printer_reset) output_to_screen(rt);
  if (save_again) rt.vars.set("HEADSCRN", Value::chr(rt.screen.save()));
}

void run_entry(Runtime& rt, const std::function<void(Runtime&)>& entry) {
  if (entry) entry(rt);
}

void main_loop(Runtime& rt, const MainMenuEntries& entries) {
  for (;;) {
    for (int i = 0; i < 5; ++i) rt.at_prompt(3 + 2 * i, 2, kChoices[i].prompt, kChoices[i].message);
    rt.menu_to("OPT");
    rt.screen.clear_to_end_of_row(24, 0);
    const int opt = static_cast<int>(rt.vars.number_of("OPT"));
    const std::string exclude = rt.vars.text_of("P_EXCLUDE");
    auto allowed = [&](char code) { return exclude.find(code) == std::string::npos; };

    if (opt == 0) {
      rt.vars.set("OPT", Value::num(5));
    } else if (rt.vars.text_of("THEUSER").empty() && opt < 5) {
      if (shell::getpass(rt))
        rt.keys.keyboard(std::to_string(opt));
      else
        rt.vars.set("THEUSER", Value::chr(""));
    } else if (opt == 1 && allowed('1')) {
      run_entry(rt, entries.logger);
      after_subsystem(rt, true, true);
    } else if (opt == 2 && allowed('5')) {
      run_entry(rt, entries.reports);
      after_subsystem(rt, true, false);
    } else if (opt == 3 && allowed('4')) {
      run_entry(rt, entries.config);
      after_subsystem(rt, false, false);
    } else if (opt == 4 && allowed('6')) {
      run_entry(rt, entries.misc);
      after_subsystem(rt, true, true);
    } else if (opt == 5) {
      f_exit(rt);  // ends the program when the user confirms
      after_subsystem(rt, true, false);
      cartoon(rt);
    } else {
      shell::refusal_tones(rt);
    }
    rt.db.set_deleted(false);
    use_colour(rt, "WHITE");
  }
}

// Every table closed, the start screen back with output to it, white, the cursor on
// and the mouse off: where the recovery path and a start that gives up both begin.
void back_to_start_screen(Runtime& rt, MouseKeys& mouse) {
  rt.db.close_all();
  rt.screen.restore(rt.vars.text_of("FIRSTSCRN"));
  output_to_screen(rt);
  use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  mouse.m_set_off();
}

// The recovery path: close everything, show the start screen with the message, and
// let the caller run the set-up again.
void recover(Runtime& rt, MouseKeys& mouse, const std::vector<std::string>& words) {
  rt.procs.forget_unwound();
  back_to_start_screen(rt, mouse);
  rt.vars.release_all();
  bind_words(rt, words);  // the command-line words stay for the restart
  rt.vars.declare_private("FIRSTSCRN", Value::chr(rt.screen.save()));
  rt.screen.clear_to_end_of_row(24, 0);
  say_at(rt, 24, 0, "An Error has occurred... ");
  for (double f : {1233.0, 4233.0, 3233.0, 2233.0}) rt.tone.tone(f, 1);
  rt.keys.inkey(3);
}

// A set-up that cannot succeed: everything closed and the start screen back, as on
// the way out, before the caller ends the program with the error. Where the error
// file could not be written (a full disk, say), the caller must not point to it.
[[noreturn]] void give_up(Runtime& rt, MouseKeys& mouse, const std::string& error) {
  back_to_start_screen(rt, mouse);
  files::HostName log;
  const bool logged =
      rt.names.resolve(errors::kErrorLogName, log).ok() && errors::error_logged(rt.os.fs, log.path, error);
  throw StartFailed{error, logged};
}

}  // namespace

int kovalog(Runtime& rt, const std::vector<std::string>& words, const MainMenuEntries& entries) {
  ProcFrame frame(rt, "KOVALOG");
  errors::install_error_handlers(rt);
  MouseKeys mouse(rt);
  shell::register_mouse_functions(rt, mouse);
  bind_words(rt, words);
  rt.vars.declare_private("FIRSTSCRN", Value::chr(rt.screen.save()));
  // The errors the set-up broke off with since the main menu last stood. One that
  // comes again (a damaged table or settings file, a data directory that is missing
  // or cannot be written) would send the program round the recovery for ever.
  std::set<std::string> setup_errors;
  try {
    logo(rt);
    for (;;) {
      bool in_setup = true;
      try {
        try {
          if (!start_up(rt, mouse, words, entries)) return 0;
          in_setup = false;
          setup_errors.clear();
          main_loop(rt, entries);
        } catch (const RuntimeError& e) {
          // Errors the services threw rather than handed to the handler: the handler
          // shows and logs them, naming the procedure they came from, and breaks.
          const std::string failed_in = rt.procs.failed_in();
          ProcFrame in(rt, failed_in);
          rt.errors.dispatch(e);
          throw Break{};
        }
      } catch (const Break& b) {
        if (in_setup && !b.error.empty() && !setup_errors.insert(b.error).second) give_up(rt, mouse, b.error);
        recover(rt, mouse, words);
      }
    }
  } catch (const Quit& q) {
    // A last line goes to the caller, which shows it once the terminal is its own.
    if (!q.farewell.empty()) throw;
    return q.code;
  }
}

}  // namespace kova::shell
