// KOVALOG, the entry procedure: the start sequence, the main-menu loop, the recovery
// path that a break from an error handler lands on, and the way out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/runtime/runtime.h"

namespace kova::shell {

// The subsystem menus the main menu dispatches to. An entry left empty returns to the
// menu at once with nothing drawn (its subsystem is not part of this build).
struct MainMenuEntries {
  std::function<void(Runtime&)> logger;   // 1  SHIPPING LOG
  std::function<void(Runtime&)> reports;  // 2  REPORTS
  std::function<void(Runtime&)> config;   // 3  CONFIGURATION
  std::function<void(Runtime&)> misc;     // 4  MISC ROUTINES
  // The context help bound to F1 at every start (none: F1 does nothing), and the
  // manual a first run writes as D_MODULE + ".DOC" when there is none.
  Keyboard::KeyProc help;
  std::string manual;
  // The installation's folder of shipped files (see data::AllhereOptions).
  std::string shipped_dir;
};

// Thrown out of kovalog when the set-up breaks off with an error it already broke off
// with since the main menu last stood: starting it again could only repeat it. The
// error has been shown; the caller tells it once the terminal is given back, and
// whether the error file holds it.
struct StartFailed {
  std::string error;
  bool logged = true;
};

// Runs the program until the user leaves; returns the exit code. `words` are the
// command-line words (at most four are bound to PARM ... PARM3). Throws StartFailed,
// and passes on a Quit that carries a last line for the terminal.
int kovalog(Runtime& rt, const std::vector<std::string>& words, const MainMenuEntries& entries = {});

}  // namespace kova::shell
