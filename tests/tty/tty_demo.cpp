// A small program for the real-terminal test: over the ncurses terminal and the
// Runtime it shows a GET, a MENU TO, an ACHOICE and a DBEDIT over a table it makes in
// the current directory, then writes what it received to TTYDEMO.TXT.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/screen/ncurses_terminal.h"
#include "services/table/table.h"

namespace kova {
namespace {

std::optional<std::string> host_env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

// SHIPPERS.DBF with four shippers, made afresh.
void make_shippers(Runtime& rt) {
  const std::string path = rt.host_path("SHIPPERS.DBF");
  table::Table::create(rt.os.fs, rt.os.clock, path, {{"CODE", 'C', 4, 0}, {"NAME", 'C', 16, 0}, {"ZONE", 'N', 2, 0}});
  table::UseOptions opts;
  opts.exclusive = true;
  rt.db.use(path, opts);
  const char* rows[][2] = {
      {"UPS", "United Parcel"}, {"FDX", "Federal Express"}, {"DHL", "DHL Worldwide"}, {"PICK", "Customer pickup"}};
  int zone = 1;
  for (const auto& r : rows) {
    rt.db.current().append_blank();
    rt.db.replace("CODE", Value::chr(r[0]));
    rt.db.replace("NAME", Value::chr(r[1]));
    rt.db.replace("ZONE", Value::num(zone++));
  }
  rt.db.current().go_top();
}

std::string ttydemo(Runtime& rt) {
  ProcFrame frame(rt, "TTYDEMO");
  rt.screen.setcolor("W+/B,N/W");
  rt.screen.clear();
  rt.screen.box(0, 0, 24, 79, BoxLine::Double);
  rt.screen.say(1, 2, "KOVA LOG terminal check");
  rt.keys.set_key(key::kF1, [&rt](const std::string& proc, int, const std::string& var) {
    rt.screen.say(22, 2, "Help for " + proc + " " + var + "   ");
  });

  // 1. A form of two fields.
  rt.vars.declare_private("XNAME", Value::chr(std::string(10, ' ')));
  rt.vars.declare_private("XCASES", Value::num(0, 3, 0));
  GetOptions upper;
  upper.picture = "@!";
  rt.at_say_get(3, 5, "Customer:", "XNAME", upper);
  GetOptions cases;
  cases.picture = "999";
  rt.at_say_get(4, 5, "Cases:", "XCASES", cases);
  rt.read();

  // 2. A light-bar menu with its messages on row 23, inside the frame.
  rt.menu_settings.wrap = true;
  rt.menu_settings.message_row = 23;
  rt.at_prompt(6, 5, "Log", "Open the shipping log");
  rt.at_prompt(6, 12, "Reports", "Print the log");
  rt.at_prompt(6, 23, "Quit", "Leave the program");
  rt.vars.declare_private("XCHOICE", Value::num(1));
  const int choice = rt.menu_to("XCHOICE");

  // 3. A list of shippers.
  rt.screen.box(8, 4, 14, 21, BoxLine::Single);
  AchoiceArgs list;
  list.top = 9, list.left = 5, list.bottom = 13, list.right = 20;
  list.items = std::make_shared<Array>(
      Array{Value::chr("UPS"), Value::chr("FedEx"), Value::chr("DHL"), Value::chr("Freight"), Value::chr("Pickup")});
  const int picked = rt.achoice(list);

  // 4. The shippers' table in a browse; Esc leaves it.
  make_shippers(rt);
  rt.dbedit(15, 5, 21, 60, {"CODE", "NAME", "ZONE"},
            [&rt](int, int) { return rt.keys.lastkey() == key::kEsc ? 0 : 1; });

  auto number = [](double v) { return std::to_string(static_cast<long>(v)); };
  std::string result;
  result += "NAME=" + rt.vars.find("XNAME")->text() + "\n";
  result += "CASES=" + number(rt.vars.find("XCASES")->number()) + "\n";
  result += "MENU=" + std::to_string(choice) + "\n";
  result += "ACHOICE=" + std::to_string(picked) + "\n";
  result += "DBEDIT=" + std::to_string(rt.db.current().recno()) + "\n";
  result += "LASTKEY=" + std::to_string(rt.keys.lastkey()) + "\n";
  return result;
}

}  // namespace
}  // namespace kova

int main() {
  using namespace kova;
  auto fs = io::make_posix_io();
  SystemClock clock;
  char cwd[4096] = {};
  if (!getcwd(cwd, sizeof cwd - 1)) return 2;
  std::string result;
  try {
    NcursesTerminal terminal(clock);
    Platform platform{*fs, clock, terminal, host_env, cwd};
    Runtime rt(platform);
    result = ttydemo(rt);
    rt.db.close_all();
    if (!rt.files.memowrit("TTYDEMO.TXT", result)) return 3;
  } catch (const TerminalError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const InputEnded&) {
    return 4;
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 5;
  }
  return 0;
}
