// RUN: a command of the operator's through the command processor named by COMSPEC
// (with "/c"), or /bin/sh -c, with the terminal handed over until it ends.
#pragma once

#include <functional>
#include <string_view>

#include "services/files/dos_names.h"

namespace kova {

class Terminal;

// How the caller lends the terminal to the command: `suspend` before it starts (the
// ncurses terminal leaves curses mode), `resume` after it ends, however it ends.
struct TerminalHandover {
  std::function<void()> suspend;
  std::function<void()> resume;
};
TerminalHandover handover_of(Terminal& terminal);

// Runs the command text as one argument of the command processor: COMSPEC from `env`
// when set and not empty, run as COMSPEC /c text; otherwise /bin/sh -c text. Waits for
// it and returns its exit status (128 + signal when a signal ended it). Code page 437
// letters in the text reach the host as UTF-8. A command processor that cannot be
// started raises the RUN error.
int run_command(std::string_view command, const files::EnvLookup& env, const TerminalHandover& handover);

}  // namespace kova
