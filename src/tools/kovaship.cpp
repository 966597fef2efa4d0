// kovaship DIR: writes into DIR the shipped files that a first run copies into a data
// directory and that no other build step writes: the manual (KOVALOG.DOC) and the empty
// help table (KOVAHELP.DBF with its memo file and index), made by the program's own
// first-run code so that they are exactly what a first run would make.
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "data/allhere_tables.h"
#include "help/manual.h"
#include "services/files/clock.h"
#include "services/files/file_bytes.h"
#include "services/files/posix_io.h"
#include "services/runtime/runtime.h"
#include "services/screen/headless_terminal.h"

int main(int argc, char** argv) {
  using namespace kova;
  if (argc != 2) {
    std::cerr << "usage: kovaship DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  std::unique_ptr<io::FileIO> fs = io::make_posix_io();
  for (const char* old : {"KOVALOG.DOC", "KOVAHELP.DBF", "KOVAHELP.DBT", "KOVAHELP.NTX"}) fs->remove(dir + "/" + old);
  if (!files::atomic_write(*fs, dir + "/KOVALOG.DOC", help::shipped_manual()).ok()) {
    std::cerr << "kovaship: cannot write " << dir << "/KOVALOG.DOC\n";
    return 1;
  }
  VirtualClock clock(LocalTime{2026, 1, 1, 0, 0, 0, 0});
  HeadlessTerminal terminal(clock);
  std::map<std::string, std::string> env{{"KOVA_DRIVE_C", dir}};
  Platform platform{*fs, clock, terminal,
                    [&](std::string_view name) -> std::optional<std::string> {
                      auto it = env.find(std::string(name));
                      if (it == env.end()) return std::nullopt;
                      return it->second;
                    },
                    dir};
  Runtime rt(platform);
  try {
    data::make_help_table(rt);
  } catch (const std::exception& e) {
    std::cerr << "kovaship: the help table: " << e.what() << "\n";
    return 1;
  }
  if (!rt.files.file("KOVAHELP.DBF") || !rt.files.file("KOVAHELP.DBT")) {
    std::cerr << "kovaship: the help table was not made in " << dir << "\n";
    return 1;
  }
  return 0;
}
