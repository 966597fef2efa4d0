// kovalog: the shipping log a clerk runs in a terminal. Works in the current
// directory; DOS drives map to host directories through KOVA_DRIVE_<X> settings.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "help/kovahelp.h"
#include "help/manual.h"
#include "log/logger.h"
#include "printer/config.h"
#include "reports/reports.h"
#include "services/files/clock.h"
#include "services/files/dos_names.h"
#include "services/files/file_bytes.h"
#include "services/files/posix_io.h"
#include "services/keys/key_source.h"
#include "services/runtime/runtime.h"
#include "services/screen/ncurses_terminal.h"
#include "shell/kovalog.h"
#include "utilities/misc.h"

namespace {

bool is_dir(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where the files shipped with the program lie: ../share/kovalog beside the bin/ that
// holds the running program (wherever it was installed, or staged), else the build
// tree's share/kovalog; empty when neither is there.
std::string shipped_dir() {
  char exe[PATH_MAX];
  if (::realpath("/proc/self/exe", exe)) {
    std::string bin = exe;
    bin.erase(bin.find_last_of('/') == std::string::npos ? 0 : bin.find_last_of('/'));
    const size_t up = bin.find_last_of('/');
    const std::string installed = (up == std::string::npos ? std::string() : bin.substr(0, up)) + "/share/kovalog";
    if (is_dir(installed)) return installed;
  }
  return is_dir(KOVA_BUILD_SHARE) ? KOVA_BUILD_SHARE : "";
}

}  // namespace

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
    kova::shell::MainMenuEntries entries;
    entries.logger = kova::shiplog::logger;
    entries.reports = kova::reports::reports;
    entries.config = kova::printer::config;
    entries.misc = [](kova::Runtime& r) { kova::utilities::misc(r); };
    entries.help = kova::help::kovahelp_key(rt);
    entries.shipped_dir = shipped_dir();
    // The installation's manual when it ships one, else the program's own copy.
    if (entries.shipped_dir.empty() ||
        !kova::files::read_file(*fs, entries.shipped_dir + "/KOVALOG.DOC", entries.manual, 16u << 20).ok() ||
        entries.manual.empty())
      entries.manual = kova::help::shipped_manual();
    return kova::shell::kovalog(rt, words, entries);
  } catch (const kova::TerminalError& e) {
    std::fprintf(stderr, "kovalog: %s\n", e.what());
    return 1;
  } catch (const kova::Quit& q) {
    // The terminal is the shell's again: the program's last line is written there.
    std::printf("\n\n%s\n", q.farewell.c_str());
    return q.code;
  } catch (const kova::InputEnded&) {
    return 0;  // the terminal went away
  } catch (const kova::shell::StartFailed& f) {
    // The terminal is the shell's again: the error stays readable there.
    std::fprintf(stderr, "kovalog: the start cannot succeed: %s\n", f.error.c_str());
    std::fprintf(stderr, f.logged
                             ? "kovalog: the set-up met this error again; it is logged in KOVAERR.TXT\n"
                             : "kovalog: the set-up met this error again; it could not be written to KOVAERR.TXT\n");
    return 1;
  }
}
