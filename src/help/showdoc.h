// SHOWDOC, the manual viewer: pages through D_MODULE + ".DOC" in 512-byte blocks,
// jumps to its start or end, lists its chapters and finds any text in it.
#pragma once

#include "services/keys/keyboard.h"

namespace kova {
class Runtime;
}

namespace kova::help {

// Runs on the whole screen and puts it back; reached through F1 in the help text
// editor. When the help record's text is empty, leaving also closes that editor.
void showdoc(Runtime& rt);

// The procedure the help text editor binds to F1.
Keyboard::KeyProc showdoc_key(Runtime& rt);

}  // namespace kova::help
