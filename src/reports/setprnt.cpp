/*
 * Chooses where printer output goes and sends the set-up string there. sendcodes switches the
 * print device on and the console off for a single write, then sets them to off and on, whatever
 * they were before.
 */
#include "reports/setprnt.h"

#include "services/runtime/runtime.h"
#include "shell/helpers.h"

namespace kova::reports {

std::string setprnt(Runtime& rt, std::string_view port_or_file) {
  const std::string name = shell::alltrim(port_or_file);
  // Only a bare digit gets the prefix: " 2 " becomes LPT2, while "LPT2" or "4" is passed on as
  // trimmed.
  if (name == "1" || name == "2" || name == "3") {
    rt.out.set_printer("LPT" + name);
  } else {
    rt.out.set_printer(name);
  }
  return {};
}

std::string sendcodes(Runtime& rt) {
  const Value* codes = rt.vars.find("XPSTRING");
  if (codes == nullptr || !codes->is_text() || codes->text().empty()) return {};
  const std::string bytes = codes->text();
  rt.out.set_device_print(true);
  rt.out.set_console(false);
  rt.out.say(rt.out.prow(), rt.out.pcol(), Value::chr(bytes));
  rt.out.set_console(true);
  rt.out.set_device_print(false);
  return {};
}

}  // namespace kova::reports
