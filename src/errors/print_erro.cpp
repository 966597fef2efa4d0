// The printer error's question on row 0 and what each answer does to the output.
#include "errors/print_erro.h"

#include <cctype>
#include <string>

#include "services/forms/gets.h"
#include "services/forms/read.h"
#include "services/runtime/runtime.h"

namespace kova::errors {

namespace {

constexpr int kFileNameWidth = 60;

// The console and device switches of the statement that was printing: the question
// needs the screen, the answer gives them back.
struct PrintingState {
  bool console;
  bool device_print;
};

void back_to_printing(Runtime& rt, const PrintingState& state) {
  rt.screen.clear_to_end_of_row(0, 0);
  rt.out.set_console(state.console);
  rt.out.set_device_print(state.device_print);
}

// The standard printer device, the device screen and the console on. A job that
// fails again as it is closed has had its answer already.
void printer_back_to_normal(Runtime& rt) {
  try {
    rt.out.set_printer("");
  } catch (const RuntimeError&) {}
  rt.out.set_device_print(false);
  rt.out.set_console(true);
}

void ask(Runtime& rt, std::string_view procedure, int line) {
  rt.screen.clear_to_end_of_row(0, 0);
  std::string prompt = "Proc ";
  prompt.append(procedure);
  prompt += " line " + std::to_string(line) + "  Press <I>gnore, <R>etry, <B>REAK, F<ile>, <Q>uit...";
  rt.screen.say(0, 0, prompt);
}

// "Filename - " and a 60-character input after it; the name typed, trimmed.
std::string read_file_name(Runtime& rt) {
  ProcFrame frame(rt, "PRINT_ERRO");
  rt.screen.clear_to_end_of_row(0, 0);
  const bool cursor_was_on = rt.screen.cursor_on();
  rt.screen.set_cursor(true);
  Value name = Value::chr(std::string(kFileNameWidth, ' '));
  Get field;
  field.name = "XFILE";
  field.get = [&name] { return name; };
  field.set = [&name](const Value& v) { name = v; };
  rt.gets.add_after_say(rt.screen, "Filename - ", std::move(field));
  (void)read(rt.screen, rt.keys, rt.gets, rt.procs.current());
  rt.screen.set_cursor(cursor_was_on);
  std::string typed = name.is_text() ? name.text() : std::string();
  typed.erase(0, typed.find_first_not_of(' '));
  typed.erase(typed.find_last_not_of(' ') + 1);
  return typed;
}

}  // namespace

bool print_erro(Runtime& rt, std::string_view procedure, int line) {
  const PrintingState printing{rt.out.console(), rt.out.device_print()};
  rt.out.set_device_print(false);
  rt.out.set_console(true);
  ask(rt, procedure, line);
  for (;;) {
    const int key = rt.keys.inkey(0);
    const int answer = key > 0 && key < 256 ? std::toupper(key) : 0;
    switch (answer) {
      case 'I': back_to_printing(rt, printing); return false;
      case 'R': back_to_printing(rt, printing); return true;
      case 'B':
        rt.screen.clear_to_end_of_row(0, 0);
        printer_back_to_normal(rt);
        throw Break{};
      case 'F': {
        rt.gets.clear_gets();
        const std::string file = read_file_name(rt);
        if (file.empty()) {
          // No name, or Esc: the question again rather than the failed printer.
          ask(rt, procedure, line);
          break;
        }
        rt.out.set_printer(file);
        back_to_printing(rt, printing);
        return true;
      }
      case 'Q':
        printer_back_to_normal(rt);
        rt.screen.set_cursor(true);
        rt.screen.setcolor("W+/N");
        throw Quit{0};
      default: break;
    }
  }
}

}  // namespace kova::errors
