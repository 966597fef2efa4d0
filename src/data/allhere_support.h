// Small pieces the first-run set-up and the index builder share: settings read as
// texts and flags, colours by their public names, row-24 messages, save files on DOS
// names, and running a step under the program's error handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova {
class Runtime;
}

namespace kova::data {

// True when the name has an extension after its last directory separator.
bool has_extension(std::string_view name);

// SETCOLOR(name): the colour string held by the public colour variable (BLUE, RED ...);
// a variable that holds no text leaves the colours as they are.
void use_colour(Runtime& rt, std::string_view colour_var);
// Clears row 24 from column 0 and writes the text there.
void show_message(Runtime& rt, std::string_view text);

// SAVE TO dos_name ALL LIKE mask / RESTORE FROM dos_name ADDITIVE.
void save_vars(Runtime& rt, std::string_view dos_name, std::string_view mask);
void restore_vars(Runtime& rt, std::string_view dos_name);

// Today by the program's clock.
DayNumber today(Runtime& rt);

// Runs the step; a RuntimeError of the table and file services goes to the installed
// handler, which may ask for the step again (it reruns), substitute (the step is given
// up: false), or give up (the error goes on to the caller). Errors of expressions have
// met the handler where they arose and go on to the caller. True when the step completed.
bool under_handler(Runtime& rt, const std::function<void()>& step);

// The bytes of a file the installation ships in `dir` (a host path), or empty when
// `dir` is empty or holds no such file (the program's own copy serves then).
std::string shipped_file(Runtime& rt, const std::string& dir, std::string_view name);

}  // namespace kova::data
