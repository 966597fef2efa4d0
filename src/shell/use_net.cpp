#include "shell/use_net.h"

#include <cstdint>
#include <string>

#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "services/value/error_system.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::shell {

namespace {

constexpr int kBoxTop = 13, kBoxLeft = 1, kBoxBottom = 16, kBoxRight = 78;
constexpr double kWaitSeconds = 2;

bool has_extension(std::string_view name) {
  const size_t start = name.find_last_of("\\/:");
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && (start == std::string_view::npos || dot > start);
}

// The DOS name to open: the table file as found, so that a lower-case "x.dbf" opens
// from the name "X" as well.
std::string file_to_open(Runtime& rt, std::string_view name) {
  std::string with_dbf = std::string(name) + ".DBF";
  if (!has_extension(name) && rt.files.file(with_dbf)) return with_dbf;
  return std::string(name);
}

enum class Attempt { Open, InUse, Abandoned };

// One try. Another station's refusal is InUse (NETERR()); any other failure goes to
// the program's open-error handler, which may ask for the open again or abandon it.
Attempt try_open(Runtime& rt, const std::string& dos_name, bool exclusive) {
  table::UseOptions opts;
  opts.exclusive = exclusive;
  for (;;) {
    std::string host;
    try {
      host = rt.host_path(dos_name);
      return rt.db.use(host, opts) ? Attempt::Open : Attempt::InUse;
    } catch (RuntimeError& e) {
      if (e.kind() != ErrorKind::OpenError) throw;
      // The operator knows the table by the name the program gave, not the host path.
      if (e.subject() == host) e.with_subject(dos_name);
      if (rt.errors.raise(e).kind != ErrorOutcome::Retry) return Attempt::Abandoned;
    }
  }
}

void show_count_down(Runtime& rt, std::string_view name, int64_t remaining) {
  const std::string colours = rt.screen.setcolor();
  use_colour(rt, "RED");
  const std::string under = rt.screen.save(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight);
  rt.screen.clear_rect(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight);
  rt.screen.box(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight);
  use_colour(rt, "RBLINK");
  rt.screen.say(14, 12, "Trying to LOCK File: " + std::string(name));
  rt.screen.say(15, 12, "Count Down: " + std::to_string(remaining));
  ttone(rt, 2033, 1);
  ttone(rt, 1033, 1);
  ttone(rt, 4033, 1);
  rt.keys.inkey(kWaitSeconds);
  rt.screen.setcolor(colours);
  rt.screen.restore(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, under);
}

}  // namespace

bool use_net(Runtime& rt, std::string_view name, bool exclusive, int attempts) {
  ProcFrame frame(rt, "USE_NET");
  if (!rt.files.file(name) && !rt.files.file(std::string(name) + ".DBF")) return false;
  const std::string dos_name = file_to_open(rt, name);
  const bool forever = attempts == 0;
  for (int64_t left = attempts; forever || left > 0; --left) {
    const Attempt a = try_open(rt, dos_name, exclusive);
    if (a != Attempt::InUse) return a == Attempt::Open;
    show_count_down(rt, name, left);
  }
  return false;
}

bool use_net1(Runtime& rt, std::string_view name, bool exclusive, int attempts) {
  ProcFrame frame(rt, "USE_NET1");
  const std::string dos_name = file_to_open(rt, name);
  const bool forever = attempts == 0;
  for (int64_t left = attempts; forever || left > 0; --left) {
    const Attempt a = try_open(rt, dos_name, exclusive);
    if (a != Attempt::InUse) return a == Attempt::Open;
    ttone(rt, 1033, 2);
  }
  return false;
}

}  // namespace kova::shell
