// kovashot OUTDIR: pictures of the program's screens for the README. The program runs
// on the headless terminal and a virtual clock in a fresh data directory, a scripted
// session takes it through a first run to each screen, and each screen is written as
// an SVG file (main-menu.svg, shipping-log.svg, new-log.svg, reports.svg,
// utilities.svg) with its text lines on standard output.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "kovashot_svg.h"
#include "log/logger.h"
#include "printer/config.h"
#include "reports/reports.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/screen/headless_terminal.h"
#include "shell/kovalog.h"
#include "utilities/misc.h"

namespace {

using namespace kova;

struct Shot {
  std::string name;
  std::vector<std::string> lines;
};

// One start of the program in `dir`, playing `script` and taking a picture at each
// checkpoint the script names; the run ends when the script runs out.
class ShotRun {
 public:
  ShotRun(const std::string& dir, const std::string& out)
      : fs_(io::make_posix_io()), clock_(LocalTime{2026, 12, 24, 9, 30, 0, 0}), terminal_(clock_), out_(out) {
    env_["KOVA_DRIVE_C"] = dir;
    auto lookup = [this](std::string_view name) -> std::optional<std::string> {
      auto it = env_.find(std::string(name));
      if (it == env_.end()) return std::nullopt;
      return it->second;
    };
    platform_ = std::make_unique<Platform>(Platform{*fs_, clock_, terminal_, lookup, dir});
    rt_ = std::make_unique<Runtime>(*platform_);
  }
  ScriptedKeys& script() { return terminal_.script(); }
  void shot(const std::string& name) {
    script().at_wait([this, name] {
      const std::string svg = tools::screen_svg([this](int r, int c) { return terminal_.cell(r, c); });
      std::ofstream(out_ + "/" + name + ".svg", std::ios::binary) << svg;
      shots_.push_back({name, terminal_.lines_utf8()});
    });
  }
  const std::vector<Shot>& run() {
    shell::MainMenuEntries entries;
    entries.logger = shiplog::logger;
    entries.reports = reports::reports;
    entries.config = printer::config;
    entries.misc = [](Runtime& r) { utilities::misc(r); };
    try {
      shell::kovalog(*rt_, {}, entries);
    } catch (const InputEnded&) {
      // The script ran out: this run has taken its pictures.
    }
    return shots_;
  }

 private:
  std::unique_ptr<io::FileIO> fs_;
  VirtualClock clock_;
  HeadlessTerminal terminal_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Runtime> rt_;
  std::string out_;
  std::vector<Shot> shots_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kovashot OUTDIR\n";
    return 2;
  }
  const std::string out = argv[1];
  ::mkdir(out.c_str(), 0755);
  char tmpl[] = "/tmp/kovashot.XXXXXX";
  if (!::mkdtemp(tmpl)) {
    std::perror("kovashot: scratch directory");
    return 1;
  }
  const std::string dir = tmpl;
  std::vector<Shot> shots;
  auto take = [&](const std::vector<Shot>& got) { shots.insert(shots.end(), got.begin(), got.end()); };
  {
    // The first run: the main menu once the set-up is done (Esc leaves the sign-in the
    // set-up may ask for), then the log, its header browse and a new log's form.
    ShotRun r(dir, out);
    r.script().pause_ms(60'000);
    r.script().key(key::kEsc);
    r.shot("main-menu");
    r.script().keys("1");
    r.script().keys("CLERK\r");
    r.shot("shipping-log");
    r.script().key(key::kCtrlN);
    r.script().key(key::kEnter);
    r.shot("new-log");
    take(r.run());
  }
  for (const auto& [choice, name] : {std::pair{"2", "reports"}, std::pair{"4", "utilities"}}) {
    ShotRun r(dir, out);
    r.script().pause_ms(60'000);
    r.script().keys(choice);
    r.script().keys("CLERK\r");
    r.shot(name);
    take(r.run());
  }
  for (const Shot& s : shots) {
    std::cout << "== " << s.name << "\n";
    for (const std::string& line : s.lines) std::cout << line << "\n";
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  return shots.size() == 5 ? 0 : 1;
}
