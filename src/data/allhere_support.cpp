#include "data/allhere_support.h"

#include "services/files/file_bytes.h"
#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/text.h"
#include "services/vars/savefile.h"

namespace kova::data {

bool has_extension(std::string_view name) {
  const size_t start = name.find_last_of("\\/:");
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && (start == std::string_view::npos || dot > start);
}

void use_colour(Runtime& rt, std::string_view colour_var) {
  const Value* v = rt.vars.find(colour_var);
  if (v && v->is_text()) rt.screen.setcolor(v->text());
}

void show_message(Runtime& rt, std::string_view text) {
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, text);
  rt.os.terminal.present();  // the work it announces draws nothing for a while
}

// The save-file layer works on host paths; errors name the file as the operator knows it.
void save_vars(Runtime& rt, std::string_view dos_name, std::string_view mask) {
  try {
    savefile::save(rt.os.fs, rt.host_path(dos_name), rt.vars, mask);
  } catch (RuntimeError& e) {
    e.with_subject(std::string(dos_name));
    throw;
  }
}

void restore_vars(Runtime& rt, std::string_view dos_name) {
  try {
    savefile::restore(rt.os.fs, rt.host_path(dos_name), rt.vars);
  } catch (RuntimeError& e) {
    e.with_subject(std::string(dos_name));
    throw;
  }
}

DayNumber today(Runtime& rt) {
  const LocalTime now = rt.os.clock.now();
  return date::from_ymd(now.year, now.month, now.day);
}

namespace {

// The expression services hand these to the handler where they arise; when one still
// arrives here the handler has already given up on it.
bool handled_where_raised(ErrorKind k) {
  switch (k) {
    case ErrorKind::TypeMismatch:
    case ErrorKind::ExpressionError:
    case ErrorKind::ZeroDivide:
    case ErrorKind::SubscriptRange:
    case ErrorKind::UndefinedIdentifier:
    case ErrorKind::MissingExternal:
    case ErrorKind::NotAnArray: return true;
    default: return false;
  }
}

}  // namespace

bool under_handler(Runtime& rt, const std::function<void()>& step) {
  for (;;) {
    try {
      step();
      return true;
    } catch (const RuntimeError& e) {
      if (handled_where_raised(e.kind())) throw;
      if (rt.errors.raise(e).kind != ErrorOutcome::Retry) return false;
    }
  }
}

// No file an installation ships is larger; a bigger one is not taken.
constexpr uint64_t kShippedFileMax = 16u << 20;

std::string shipped_file(Runtime& rt, const std::string& dir, std::string_view name) {
  std::string bytes;
  if (dir.empty() || !files::read_file(rt.os.fs, dir + "/" + std::string(name), bytes, kShippedFileMax).ok()) return {};
  return bytes;
}

}  // namespace kova::data
