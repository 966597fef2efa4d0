// DOS names ("\KOVAINV\INV.DBF", "L:\KOVALOG\", "KOVALOG.cfg") turned into host paths:
// drives map to host directories, and every component is found without regard to case.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/io.h"

namespace kova::files {

// Reads one setting of the environment (KOVA_DRIVE, KOVA_DRIVE_C, ...).
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;
// The host process's environment.
std::optional<std::string> host_env(std::string_view name);

// A DOS name after translation.
struct HostName {
  std::string path;        // the host path
  bool found = false;      // the file or directory exists
  bool dir_found = false;  // the directory it lives in exists
};

class DosNames {
 public:
  // The drive map comes from KOVA_DRIVE_<letter>=<host dir>; the current drive is
  // KOVA_DRIVE (default C) and maps to "/" unless set. `current_dir` is a host path.
  DosNames(io::FileIO& fs, const EnvLookup& env, std::string current_dir);

  // Translates a name. `\` and `/` separate; a leading separator starts at the root of
  // the drive; "X:" selects a drive. Existing components keep their host spelling, the
  // rest are upper case. Blanks around the name are ignored. `..` never climbs above
  // the drive's root. ENODEV for a drive without a mapping, EINVAL for a name with a
  // NUL byte.
  io::Status resolve(std::string_view dos_name, HostName& out) const;

  // Splits a mask ("\KOVALOG\*.DBF") into its translated directory and the last
  // component, which may hold wildcards ("*.DBF"; "*.*" when the mask names only a
  // directory).
  io::Status resolve_mask(std::string_view dos_mask, std::string& host_dir, std::string& mask) const;

  char current_drive() const { return current_drive_; }
  const std::string& current_dir() const { return current_dir_; }
  // The host directory of a drive letter, or nullopt when unmapped.
  std::optional<std::string> drive_root(char letter) const;

 private:
  struct Start {
    std::string floor;               // `..` stops here
    std::vector<std::string> parts;  // components below the floor already taken
  };
  io::Status start_of(std::string_view& name, Start& out) const;
  // The host spelling of `part` inside the directory `dir`, or "" when none exists.
  std::string find_in(const std::string& dir, const std::string& part) const;

  io::FileIO& fs_;
  std::array<std::optional<std::string>, 26> roots_;
  char current_drive_ = 'C';
  std::string current_dir_;
};

}  // namespace kova::files
