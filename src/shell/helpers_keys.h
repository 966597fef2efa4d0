// The function-key helpers of the input screens: the key number of KEYSTROKE, F2 to
// F8 bound to CLEAR_GETS and back, and the test for a key that types data.
#pragma once

namespace kova {
class Runtime;
}

namespace kova::shell {

// The function-key number of a key code: F1 (28) gives 1, F2 to F8 (-1 to -7) give 2
// to 8, and the same keys seen as unsigned bytes (249 to 255) give 8 down to 2;
// anything else 0.
int function_key_number(int code);
// MENU_KEY: function_key_number of the public KEYSTROKE (0 when it holds no number).
int menu_key(Runtime& rt);

// CLEAR_GETS: discards the pending input fields, which ends a READ in progress.
void clear_gets(Runtime& rt);
// XKEY_CLEAR: F2 to F8 end the READ in progress through CLEAR_GETS.
void xkey_clear(Runtime& rt);
// XKEY_NORM: F2 to F8 unbound again.
void xkey_norm(Runtime& rt);

// ISDATA: a key that types data: 32 up to 248, the semicolon excepted.
bool isdata(int code);

}  // namespace kova::shell
