#include "shell/helpers_keys.h"

#include <cmath>

#include "services/runtime.h"

namespace kova::shell {

namespace {
constexpr int kF1 = 28;
constexpr int kF2 = -1;
constexpr int kF8 = -7;
}  // namespace

int function_key_number(int code) {
  if (code == kF1) return 1;
  if (code <= kF2 && code >= kF8) return 1 - code;
  if (code >= 249 && code <= 255) return 257 - code;
  return 0;
}

int menu_key(Runtime& rt) {
  const Value* k = rt.vars.find("KEYSTROKE");
  if (!k || !k->is_num()) return 0;
  return function_key_number(static_cast<int>(std::trunc(k->number())));
}

void clear_gets(Runtime& rt) { rt.gets.clear_gets(); }

void xkey_clear(Runtime& rt) {
  for (int code = kF2; code >= kF8; --code)
    rt.keys.set_key(code, [&rt](const std::string&, int, const std::string&) { clear_gets(rt); });
}

void xkey_norm(Runtime& rt) {
  for (int code = kF2; code >= kF8; --code) rt.keys.set_key(code, {});
}

bool isdata(int code) { return code >= 32 && code < 249 && code != ';'; }

}  // namespace kova::shell
