// KOVAHELP, the context help on F1: the key screen of the service that waits, then
// the help text of the prompt in an editor any user may save it from; F1 there opens
// the manual.
#pragma once

#include <string>

#include "services/keys/keyboard.h"
#include "services/value/value.h"

namespace kova {
class Runtime;
}

namespace kova::help {

// KOVAHELP(callprg, line, hvar): `callprg` is the name of the waiting procedure (a
// service's name such as "DBEDIT" when a service waits), `hvar` the input variable
// being edited. Puts back the rows, colours, cursor, work area and F1 binding.
void kovahelp(Runtime& rt, const std::string& callprg, int line, const std::string& hvar);

// The procedure the program binds to F1 (SET KEY 28 TO KOVAHELP).
Keyboard::KeyProc kovahelp_key(Runtime& rt);

// HELP_UDF: the help editor's user function; line and column at row 22, column 68.
Value help_udf(Runtime& rt, int mode, int line, int column);

}  // namespace kova::help
