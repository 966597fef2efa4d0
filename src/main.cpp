// kovalog: the shipping log a clerk runs in a terminal. Works in the current
// directory; DOS drives map to host directories through KOVA_DRIVE_<X> settings.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/files/clock.h"
#include "services/files/dos_names.h"
#include "services/files/posix_io.h"
#include "services/keys/key_source.h"
#include "services/runtime/runtime.h"
#include "services/screen/ncurses_terminal.h"
#include "help/kovahelp.h"
#include "help/manual.h"
#include "log/logger.h"
#include "printer/config.h"
#include "reports/reports.h"
#include "shell/kovalog.h"
#include "utilities/misc.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string cwd(4096, '\0');
  if (!getcwd(cwd.data(), cwd.size())) {
    std::perror("kovalog: current directory");
    return 1;
  }
  cwd.resize(cwd.find('\0'));

  auto fs = kova::io::make_posix_io();
  kova::SystemClock clock;
  try {
    kova::NcursesTerminal terminal(clock);
    kova::Platform platform{*fs, clock, terminal, kova::files::host_env, cwd};
    kova::Runtime rt(platform);
    kova::MainMenuEntries entries;
    entries.logger = kova::logger;
    entries.reports = kova::reports;
    entries.config = kova::config;
    entries.misc = [](kova::Runtime& r) { kova::utilities::misc(r); };
    entries.help = kova::help::kovahelp_key(rt);
    entries.manual = kova::help::shipped_manual();
    return kova::kovalog(rt, words, entries);
  } catch (const kova::TerminalError& e) {
    std::fprintf(stderr, "kovalog: %s\n", e.what());
    return 1;
  } catch (const kova::InputEnded&) {
    return 0;  // the terminal went away
  }
}
