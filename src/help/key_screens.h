// The fixed screens of keys that help shows before the help text when it was called
// from the table browser, the memo editor or the list chooser.
#pragma once

#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::help {

enum class KeyScreen { None, Browser, MemoEditor, ListChooser };

// By the caller's name, tested in this order: "DBEDIT", "MEMOEDIT", "ACHOICE".
KeyScreen key_screen_for(std::string_view callprg);

// Writes the screen's lines inside the help frame; the caller waits for the key.
void show_key_screen(Runtime& rt, KeyScreen screen);

}  // namespace kova::help
