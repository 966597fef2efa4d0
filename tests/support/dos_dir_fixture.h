// A temporary directory as DOS drive C: and the current directory, seen through the
// fault-injecting I/O seam: the set-up of the tests of DOS files and file handles.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/files/dos_names.h"
#include "services/files/fault_io.h"
#include "services/files/posix_io.h"
#include "support/temp_dir.h"

namespace kova::test {

// An environment that maps drive C: (KOVA_DRIVE_C) to `root` and holds nothing else.
inline files::EnvLookup drive_c(std::string root) {
  return [root = std::move(root)](std::string_view name) -> std::optional<std::string> {
    if (name == "KOVA_DRIVE_C") return root;
    return std::nullopt;
  };
}

struct DosDirFixture {
  TempDir dir;
  std::unique_ptr<io::FileIO> real = io::make_posix_io();
  io::FaultIO fs{*real};
  files::DosNames names{fs, drive_c(dir.path()), dir.path()};
};

}  // namespace kova::test
