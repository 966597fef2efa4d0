/*
 * Maps key codes to function-key numbers and binds or frees F2 to F8, whose codes fall from -1 to
 * -7, so the loops here count downwards.
 */
#include "shell/helpers_keys.h"

#include <cmath>

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"

namespace kova::shell {

int function_key_number(int code) {
  if (code == key::kF1) return 1;
  // Code -3 gives 1 + 3 = 4, and the same key as a byte, 253, gives 257 - 253 = 4.
  if (code <= key::kF2 && code >= key::kF8) return 1 - code;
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
  for (int code = key::kF2; code >= key::kF8; --code)
    rt.keys.set_key(code, [&rt](const std::string&, int, const std::string&) { clear_gets(rt); });
}

void xkey_norm(Runtime& rt) {
  for (int code = key::kF2; code >= key::kF8; --code) rt.keys.set_key(code, {});
}

// Codes 249 to 255 are left out because they are F2 to F8 seen as bytes.
bool isdata(int code) { return code >= 32 && code < 249 && code != ';'; }

}  // namespace kova::shell
